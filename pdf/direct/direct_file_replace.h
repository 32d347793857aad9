// Writing a file so that an existing one is never destroyed: the file
// save of the document layer, its outcome told as the direct members tell
// it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "pdf/document/output_sink.h"

namespace quarvel::pdf {

enum TSmartReplaceResult {
  rrReplaced,       // the target holds the new bytes
  rrWriteFailed,    // nothing changed: the bytes could not be written
  rrReplaceFailed,  // nothing changed: the existing target could not be replaced
};

// write() fills the sink and throws when it cannot. On any failure the
// target stays as it was and no temporary file is left behind; *reason
// (when given) then gets the system's reason ("Permission denied"), or
// the text of write()'s exception. A target that is a folder is never
// written. Running out of memory is passed on as std::bad_alloc. An open
// file descriptor of the old target keeps reading the old bytes after the
// replacement.
TSmartReplaceResult ReplaceFileWith(const std::filesystem::path& target,
                                    const std::function<void(TPDFOutputSink&)>& write,
                                    std::string* reason = nullptr);

}  // namespace quarvel::pdf
