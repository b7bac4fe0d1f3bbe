#include <csignal>
#include <cstdio>
#include <ios>
#include <new>
#include <string_view>

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/log_commands.h"
#include "driver/run_steps.h"

int main(int argc, char** argv) {
  // A closed console pipe or a file-size limit makes a write fail rather
  // than end the process: the run then reports it and exits with status 2.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // With "-" as the output the log goes to standard output, and every
  // message of the run to standard error.
  if (argc >= 3 && argv[2] != nullptr && std::string_view(argv[2]) == "-" && !tarvune::IsLogCommand(argc, argv))
    tarvune::SendConsoleToStandardError();
  try {
    int status = tarvune::RunCommandLine(argc, argv);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = tarvune::kExitFailure;
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory\n\r", stdout);
    return tarvune::kExitFailure;
  } catch (const std::ios_base::failure&) {
    // The file streams throw only when the system refuses a read (an I/O
    // error); File turns that into a failed read, and this catches a read
    // made around it.
    std::fputs("Error reading input file\n\r", stdout);
    return tarvune::kExitFailure;
  }
}
