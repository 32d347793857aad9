// For the files that call the library: each function name stands for its
// entry in the process's table, so the calls read as plain library calls
// and load the library at the first one. Include after the library's own
// headers (this one includes them) and never in the table's loader.
#pragma once

#include "pdf/fonts/freetype_functions.h"

#define FT_Done_Face (::quarvel::pdf::fonts::detail::FreeType().FT_Done_Face)
#define FT_Done_FreeType (::quarvel::pdf::fonts::detail::FreeType().FT_Done_FreeType)
#define FT_Get_Advance (::quarvel::pdf::fonts::detail::FreeType().FT_Get_Advance)
#define FT_Get_CID_From_Glyph_Index (::quarvel::pdf::fonts::detail::FreeType().FT_Get_CID_From_Glyph_Index)
#define FT_Get_CID_Is_Internally_CID_Keyed (::quarvel::pdf::fonts::detail::FreeType().FT_Get_CID_Is_Internally_CID_Keyed)
#define FT_Get_CMap_Format (::quarvel::pdf::fonts::detail::FreeType().FT_Get_CMap_Format)
#define FT_Get_Char_Index (::quarvel::pdf::fonts::detail::FreeType().FT_Get_Char_Index)
#define FT_Get_Glyph_Name (::quarvel::pdf::fonts::detail::FreeType().FT_Get_Glyph_Name)
#define FT_Get_Module (::quarvel::pdf::fonts::detail::FreeType().FT_Get_Module)
#define FT_Get_Name_Index (::quarvel::pdf::fonts::detail::FreeType().FT_Get_Name_Index)
#define FT_Get_PS_Font_Value (::quarvel::pdf::fonts::detail::FreeType().FT_Get_PS_Font_Value)
#define FT_Init_FreeType (::quarvel::pdf::fonts::detail::FreeType().FT_Init_FreeType)
#define FT_Load_Glyph (::quarvel::pdf::fonts::detail::FreeType().FT_Load_Glyph)
#define FT_Load_Sfnt_Table (::quarvel::pdf::fonts::detail::FreeType().FT_Load_Sfnt_Table)
#define FT_Open_Face (::quarvel::pdf::fonts::detail::FreeType().FT_Open_Face)
#define FT_Outline_Decompose (::quarvel::pdf::fonts::detail::FreeType().FT_Outline_Decompose)
#define FT_Set_Char_Size (::quarvel::pdf::fonts::detail::FreeType().FT_Set_Char_Size)
#define FT_Set_Charmap (::quarvel::pdf::fonts::detail::FreeType().FT_Set_Charmap)
