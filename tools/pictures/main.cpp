// Draws one of the two background pictures, fits it to its exact file size, checks it and
// writes it:  generate_pictures formpair2|Form1 OUTPUT.jpg
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/pictures/pictures.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: generate_pictures formpair2|Form1 OUTPUT.jpg\n";
        return 1;
    }
    const std::string which = argv[1];
    const std::string path = argv[2];
    try {
        pictures::Picture picture;
        if (which == "formpair2")
            picture = pictures::make_backdrop();
        else if (which == "Form1")
            picture = pictures::make_cubes();
        else {
            std::cerr << "generate_pictures: unknown picture \"" << which << "\"\n";
            return 1;
        }
        std::string problem = pictures::check_jpeg(picture.jpeg, picture.expected);
        if (!problem.empty()) {
            std::cerr << "generate_pictures: " << which << ": " << problem << "\n";
            return 1;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(picture.jpeg.data()),
                  static_cast<std::streamsize>(picture.jpeg.size()));
        out.close();
        if (!out) {
            std::cerr << "generate_pictures: cannot write " << path << "\n";
            return 1;
        }
        std::cout << which << ": " << path << ", " << picture.jpeg.size() << " bytes, "
                  << picture.fitting << "\n";
    } catch (const std::exception& e) {
        std::cerr << "generate_pictures: " << which << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
