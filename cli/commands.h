// The commands of quarvel, each a sequence of late-bound calls.
#pragma once

#include <string>
#include <vector>

namespace quarvel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Options {
  std::string serverPath;
  bool useRegistry = false;
  bool progressToTerminal = false;
};

int RunCommand(const std::string& command, const std::vector<std::string>& args, const Options& opt);

}  // namespace quarvel::cli
