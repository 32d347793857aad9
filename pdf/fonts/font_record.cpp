#include "pdf/fonts/font_record.h"

namespace quarvel::pdf::fonts {

bool IsSubsetName(const std::string& baseFont) { return baseFont.size() > 7 && baseFont[6] == '+'; }

}  // namespace quarvel::pdf::fonts
