// quarvel: the command-line host of the converter object. Every command
// goes through the server's late-bound interface, as a script would.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/client.h"
#include "cli/commands.h"

using namespace quarvel;

namespace {

const char* kUsage =
    "usage: quarvel [--server LIB | --registered] [--registry FILE] [--verbose] COMMAND ...\n"
    "\n"
    "commands:\n"
    "  convert SOURCE [DEST] [PARAMS]   render pages to JPEG files (DEST defaults to\n"
    "                                   SOURCE with .jpg; PARAMS: \"PAGE QUALITY\")\n"
    "  pagecount FILE...                one page count per line\n"
    "  fields FILE [--json]             index, title, type and value of every field\n"
    "  fill SOURCE DEST NAME=VALUE...   set fields by title and save\n"
    "  call MEMBER [ARG...] [-- MEMBER [ARG...]]...\n"
    "                                   call members of one object in order;\n"
    "                                   NAME=VALUE is a property put\n"
    "  register | unregister            write or remove the server's registration\n"
    "\n"
    "options:\n"
    "  --server LIB     load the server from LIB (default: QuarvelM.32.so beside quarvel)\n"
    "  --registered     find the server through the registry store\n"
    "  --registry FILE  use FILE as the registry store\n"
    "  --verbose        after each operation, print what was repaired or skipped\n"
    "                   in the documents read, on stderr, one line each:\n"
    "                   kind, object, offset, limit and count\n"
    "  --help           show this text\n"
    "\n"
    "exit codes: 0 ok, 1 the operation failed, 2 usage error\n";

std::string DefaultServerPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "QuarvelM.32.so";
  return (self.parent_path() / "QuarvelM.32.so").string();
}

int Usage(const std::string& why) {
  std::cerr << "quarvel: " << why << "\n\n" << kUsage;
  return cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  cli::Options opt;
  opt.serverPath = DefaultServerPath();
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return cli::kExitOk;
    } else if (a == "--server") {
      if (i + 1 >= args.size()) return Usage("--server needs a file");
      opt.serverPath = args[++i];
    } else if (a == "--verbose") {
      // The server reads this when it creates its engines; it must be set
      // before the server is loaded.
      ::setenv("QUARVEL_WARNINGS", "stderr", 1);
    } else if (a == "--registered") {
      opt.useRegistry = true;
    } else if (a == "--registry") {
      if (i + 1 >= args.size()) return Usage("--registry needs a file");
      com::SetRegistryPath(args[++i]);
    } else if (a.size() > 1 && a[0] == '-' && a != "--") {
      return Usage("unknown option " + a);
    } else {
      break;
    }
  }
  if (i >= args.size()) return Usage("no command given");
  const std::string command = args[i];
  std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  opt.progressToTerminal = ::isatty(STDERR_FILENO) != 0;
  return cli::RunCommand(command, rest, opt);
}
