// parking-save: the save CLI as a program of its own (the game takes the same words after "save").
#include <iostream>
#include <string>
#include <vector>

#include "game/economy/SaveCli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return runSaveCli(args, std::cin, std::cout, std::cerr);
}
