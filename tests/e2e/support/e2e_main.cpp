// The scenario programs run on a Wine desktop of their own, whose starter
// does not pass the exit status on: the status also goes to a file that
// the runner script reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/host.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  if (std::getenv("QOM_E2E_WORK")) {
    const std::string path = qom::e2e::WorkFolder() + "\\result";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fprintf(file, "%d\n", status);
      std::fclose(file);
    }
  }
  return status;
}
