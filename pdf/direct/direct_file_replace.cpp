/*
 * Runs the caller's writer inside SaveFileReplacing and turns either its exception or the stage
 * the save reached into a result and a reason text.
 */
#include "pdf/direct/direct_file_replace.h"

#include <exception>
#include <new>

namespace quarvel::pdf {

TSmartReplaceResult ReplaceFileWith(const std::filesystem::path& target,
                                    const std::function<void(TPDFOutputSink&)>& write, std::string* reason) {
  auto fail = [reason](TSmartReplaceResult result, std::string text) {
    if (reason != nullptr) *reason = std::move(text);
    return result;
  };
  TPDFSaveOutcome outcome;
  try {
    outcome = SaveFileReplacing(target, [&write](TPDFOutputSink& sink) {
      write(sink);
      // The writer reports failure by throwing, so returning at all means success.
      return true;
    });
  } catch (const std::bad_alloc&) {
    throw;  // running out of memory is no answer about the file
  } catch (const std::exception& e) {
    return fail(rrWriteFailed, e.what());
  }
  switch (outcome.Stage) {
    case TPDFSaveOutcome::sgSaved:
      return rrReplaced;
    case TPDFSaveOutcome::sgReplace:
      return fail(rrReplaceFailed, outcome.Reason());
    case TPDFSaveOutcome::sgWrite:
      break;
  }
  // Without a system error code there is no system reason to quote, so a fixed text stands in.
  return fail(rrWriteFailed, outcome.Error != 0 ? outcome.Reason() : "cannot write the output file");
}

}  // namespace quarvel::pdf
