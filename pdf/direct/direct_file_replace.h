// Writing a file so that an existing one is never destroyed: the bytes go
// to a temporary file in the target's folder, which is flushed to the disk
// and then renamed over the target in one step.
#pragma once

#include <filesystem>
#include <functional>

#include "pdf/document/output_sink.h"

namespace quarvel::pdf {

enum TSmartReplaceResult {
  rrReplaced,       // the target holds the new bytes
  rrWriteFailed,    // nothing changed: the bytes could not be written
  rrReplaceFailed,  // nothing changed: the existing target could not be replaced
};

// write() fills the sink and throws when it cannot. On any failure the
// target stays as it was and no temporary file is left behind. A target
// that is a folder is never written. An open file descriptor of the old
// target keeps reading the old bytes after the replacement.
TSmartReplaceResult ReplaceFileWith(const std::filesystem::path& target,
                                    const std::function<void(TPDFOutputSink&)>& write);

}  // namespace quarvel::pdf
