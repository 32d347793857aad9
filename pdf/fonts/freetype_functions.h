// The FreeType functions the glyph sources call, as a table of pointers. On
// Linux the library is opened at the first font program read, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include "base/dynamic_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H
#include FT_ADVANCES_H
#include FT_MODULE_H

#include <string>

namespace quarvel::pdf::fonts::detail {

#define QUARVEL_FREETYPE_FUNCTIONS(F) \
  F(FT_Done_Face) F(FT_Done_FreeType) F(FT_Get_Advance) F(FT_Get_CID_From_Glyph_Index) \
  F(FT_Get_CID_Is_Internally_CID_Keyed) F(FT_Get_CMap_Format) F(FT_Get_Char_Index) \
  F(FT_Get_Glyph_Name) F(FT_Get_Module) F(FT_Get_Name_Index) F(FT_Get_PS_Font_Value) \
  F(FT_Init_FreeType) F(FT_Load_Glyph) F(FT_Load_Sfnt_Table) F(FT_Open_Face) \
  F(FT_Outline_Decompose) F(FT_Set_Char_Size) F(FT_Set_Charmap)

struct FreeTypeFunctions {
  QUARVEL_FREETYPE_FUNCTIONS(QUARVEL_DYNAMIC_POINTER)
};

// Fills table from the library file (a name the dynamic loader searches
// for, or a path); false with the loader's reason in error when the file
// cannot be opened or lacks one of the functions. Windows ignores file.
bool LoadFreeType(const char* file, FreeTypeFunctions& table, std::string& error);

// The process's table, loaded at the first call (thread-safe); throws
// std::runtime_error with the reason when the library cannot be loaded.
const FreeTypeFunctions& RequireFreeType();

// The same for the calls, which are many: once loaded, only the check of
// a flag before each call (the cost the linker's own stubs had).
inline const FreeTypeFunctions& FreeType() {
  static const FreeTypeFunctions& table = RequireFreeType();
  return table;
}

// Empty when file would fill the table, else the reason it would not.
std::string ProbeFreeType(const char* file);

}  // namespace quarvel::pdf::fonts::detail
