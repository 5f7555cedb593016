// k5: the community application (see app/delegate/K5Program.h for its options).
#include "app/delegate/K5Program.h"

int main(int argc, char** argv) { return K5Program::run(argc, argv); }
