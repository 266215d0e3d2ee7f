#include "forms/program.h"
#include "triquest/handlers.h"
#include "triquest/stored_description.h"

int main(int argc, char** argv) {
    return forms::runProgram(argc, argv,
                             {"triquest", triquest::storedDescription(), triquest::bind});
}
