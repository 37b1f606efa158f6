/*
 * Hands the command line to RunCli and returns its exit code.
 */
#include "cli/Cli.h"

int main(int argc, char** argv) {
    return vud::cli::RunCli(argc, argv);
}
