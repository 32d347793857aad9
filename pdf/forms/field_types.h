// The codes and flags the form code shares with its callers.
#pragma once

#include <cstdint>

namespace quarvel::pdf {

// Field type codes as callers see them.
enum TPDFFieldType : int32_t {
  ftUnknown = 0,
  ftText = 1,
  ftPushButton = 2,
  ftCheckbox = 3,
  ftRadioButton = 4,
  ftChoice = 5,
  ftSignature = 6,
  // A text (or untyped) field whose kids are listed as fields of their own.
  ftParent = 7,
};

// fmUserSupplied: a text value "value|display" carries the text to show.
enum TPDFFormFormatMode : uint8_t { fmDoNotFormat = 0, fmUserSupplied = 1 };

// Field flag bits (Ff).
inline constexpr uint32_t kFlagRadio = 0x8000;
inline constexpr uint32_t kFlagPushButton = 0x10000;
inline constexpr uint32_t kFlagEdit = 0x40000;
inline constexpr uint32_t kFlagMultiSelect = 0x200000;

}  // namespace quarvel::pdf
