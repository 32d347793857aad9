// The FreeType functions the glyph sources call, as a table of pointers. On
// Linux the library is opened at the first font program read, so a process
// that never needs it never maps it (nor the libraries it pulls in); on
// Windows it is linked in and the table holds the functions' addresses. The
// library's headers give the types.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H
#include FT_ADVANCES_H
#include FT_MODULE_H

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::pdf::fonts::detail {

#define QUARVEL_FREETYPE_FUNCTIONS(F) \
  F(FT_Done_Face) F(FT_Done_FreeType) F(FT_Get_Advance) F(FT_Get_CID_From_Glyph_Index) \
  F(FT_Get_CID_Is_Internally_CID_Keyed) F(FT_Get_CMap_Format) F(FT_Get_Char_Index) \
  F(FT_Get_Glyph_Name) F(FT_Get_Module) F(FT_Get_Name_Index) F(FT_Get_PS_Font_Value) \
  F(FT_Init_FreeType) F(FT_Load_Glyph) F(FT_Load_Sfnt_Table) F(FT_Open_Face) \
  F(FT_Outline_Decompose) F(FT_Set_Char_Size) F(FT_Set_Charmap)

QUARVEL_DYNAMIC_TABLE_DECLARATIONS(FreeType, FreeTypeFunctions, QUARVEL_FREETYPE_FUNCTIONS)

}  // namespace quarvel::pdf::fonts::detail
