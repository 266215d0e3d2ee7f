#include "forms/program.h"
#include "pairquest/handlers.h"
#include "pairquest/stored_description.h"

int main(int argc, char** argv) {
    return forms::runProgram(argc, argv,
                             {"pairquest", pairquest::storedDescription(), pairquest::bind});
}
