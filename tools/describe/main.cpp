// forms_describe: compiles a window's source values and its picture into the stored
// description, written as a file and as a C++ source that embeds the same bytes.
//
//   forms_describe --name formpair2 --source formpair2.window [--picture background.jpg]
//                  --output formpair2.bin --embed formpair2.cpp
//                  --namespace pairquest --header pairquest/stored_description.h
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "embed.h"
#include "forms/description.h"
#include "window_source.h"

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

int usage() {
    std::fputs(
        "usage: forms_describe --name NAME --source FILE [--picture FILE] --output FILE\n"
        "                      --embed FILE --namespace NS --header INCLUDE\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag.size() < 3 || flag.compare(0, 2, "--") != 0) return usage();
        args[flag.substr(2)] = argv[i + 1];
    }
    if (argc % 2 == 0) return usage();
    for (const char* required : {"name", "source", "output", "embed", "namespace", "header"})
        if (!args.count(required)) return usage();
    const std::string& source = args["source"];

    try {
        std::optional<std::vector<std::uint8_t>> picture;
        if (args.count("picture")) picture = readFile(args["picture"]);
        const std::vector<std::uint8_t> text = readFile(source);
        const forms::Description d = describe::parseWindowSource(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), picture);
        if (d.window.name != args["name"])
            throw std::runtime_error("the source describes the window " + d.window.name + ", not " +
                                     args["name"]);
        const std::vector<std::uint8_t> bytes = forms::writeDescription(d);
        forms::readDescription(bytes);  // what the programs will read must read back

        writeFile(args["output"], bytes.data(), bytes.size());
        const std::string embedded =
            describe::embedSource(bytes, args["namespace"], args["header"],
                                  std::filesystem::path(source).filename().string());
        writeFile(args["embed"], embedded.data(), embedded.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), e.what());
        return 1;
    }
    return 0;
}
