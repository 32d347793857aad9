/*
 * Maps an engine error code to a fixed English phrase with one switch. The pointers returned are
 * to string literals, so they stay valid for the whole run and must not be freed.
 */
#include "engine/engine.h"

namespace quarvel::engine {

const char* ErrorCodeMeaning(int32_t code) {
  switch (code) {
    case 0: return "no error";
    case kErrCannotOpen: return "not found or not a readable PDF";
    case kErrCannotReplace: return "the existing output file cannot be replaced";
    case kErrSaveFailed: return "writing the file failed";
    case kErrPassword: return "password not accepted";
    case kErrDamaged: return "damaged file structure";
    case kErrNotFound: return "file not found";
    case kErrUnknownHandle: return "unknown handle";
    case kErrUnavailable: return "the PDF engine is not available in this build";
    // Any code without a case, negative ones included, ends here, so the result is never null.
    default: return "unknown error";
  }
}

}  // namespace quarvel::engine
