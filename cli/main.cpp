// quarvel: the command-line host of the converter object. Every command
// goes through the server's late-bound interface, as a script would.
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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

std::string DefaultServerPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "QuarvelM.32.so";
  return (self.parent_path() / "QuarvelM.32.so").string();
}

int Usage(const std::string& why) {
  std::cerr << "quarvel: " << why << "\n\n";
  cli::PrintUsage(std::cerr);
  return cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A page range is drawn on this thread while the page before is encoded
  // on a second one. One heap for both lets the memory one frees serve the
  // other, where a heap of its own for the encoding thread would keep its
  // freed memory to itself (about a megabyte at 96 dpi).
  mallopt(M_ARENA_MAX, 1);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  cli::Options opt;
  opt.serverPath = DefaultServerPath();
  bool version = false;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      cli::PrintUsage(std::cout);
      return cli::kExitOk;
    } else if (a == "--version") {
      version = true;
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
  // The options before --version still apply: it reports the server they
  // select.
  if (version) return cli::Version(opt);
  if (i >= args.size()) return Usage("no command given");
  const std::string command = args[i];
  std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  opt.progressToTerminal = ::isatty(STDERR_FILENO) != 0;
  return cli::RunCommand(command, rest, opt);
}
