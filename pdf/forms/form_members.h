// The engine's form operations over the selected document's form (nullptr
// when the document has none). Indexes count from 1; an index may also be
// a kid handle (GetFormFieldKidTempIndex), naming a temporary field for one
// item of a listed field's Kids. An index that names nothing gives the
// empty result: an empty text, 0.
#pragma once

#include <cstdint>

#include "pdf/forms/form.h"

namespace quarvel::pdf {

// Kid handles: kKidHandleBase + field index * 256 + kid index.
inline constexpr int32_t kKidHandleBase = 0x55000000;

int32_t FormFieldCount(const TPDFForm* form);
TWideText GetFormFieldTitle(TPDFForm* form, int32_t index);
// A TPDFFieldType code, ftParent included.
int32_t GetFormFieldType(TPDFForm* form, int32_t index);
TWideText GetFormFieldValue(TPDFForm* form, int32_t index);
// 1 when the field took the value; 0 for no field, and for push buttons,
// signatures and fields of unknown type. The caller marks the document
// changed.
int32_t SetFormFieldValue(TPDFForm* form, int32_t index, TWideView value);
// Sets every field with that full title; 1 when one took the value. The
// first such field's kids then get their appearances rebuilt, unless the
// form leaves appearances to viewers.
int32_t SetFormFieldValueByTitle(TPDFForm* form, TWideView title, TWideView value);
TWideText GetFormFieldValueByTitle(TPDFForm* form, TWideView title);
// Index of the first field with that full title; 0 when none.
int32_t FindFormFieldByTitle(TPDFForm* form, TWideView title);

// Items of the field's Kids array.
int32_t GetFormFieldKidCount(TPDFForm* form, int32_t index);
// The kid handle of item kidIndex (1-based) of a listed field's Kids; 0
// when either index is out of range or too large for a handle.
int32_t GetFormFieldKidTempIndex(TPDFForm* form, int32_t index, int32_t kidIndex);
// Rebuilds the appearance of the field or kid; 1 when it exists.
int32_t UpdateFormFieldAppearance(TPDFForm* form, int32_t index);

}  // namespace quarvel::pdf
