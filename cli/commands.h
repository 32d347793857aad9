// The commands of quarvel, each a sequence of late-bound calls.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quarvel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The version of this host.
inline constexpr const char* kHostVersion = "1.1.0";

struct Options {
  std::string serverPath;
  bool useRegistry = false;
  bool progressToTerminal = false;
};

int RunCommand(const std::string& command, const std::vector<std::string>& args, const Options& opt);

// The overview: global options and one line per command.
void PrintUsage(std::ostream& out);
// "help [COMMAND]": the overview, or one command's help; for "call" also
// the object's members, read from the server's type information.
int Help(const std::vector<std::string>& args, const Options& opt);
// "--version": this host's version and the loaded server's.
int Version(const Options& opt);

}  // namespace quarvel::cli
