// The cairo functions the drawing layer calls, as a table of pointers. On
// Linux the library is opened at the first bitmap or drawing made, so a
// process that never needs it never maps it (nor the libraries it pulls in);
// on Windows it is linked in and the table holds the functions' addresses.
// The library's headers give the types.
#pragma once

#include <cairo.h>

#include <string>

#include "base/dynamic_library.h"

namespace quarvel::draw::detail {

#define QUARVEL_CAIRO_FUNCTIONS(F) \
  F(cairo_clip) F(cairo_clip_extents) F(cairo_close_path) F(cairo_create) F(cairo_curve_to) \
  F(cairo_destroy) F(cairo_fill) F(cairo_format_stride_for_width) F(cairo_get_group_target) F(cairo_get_operator) \
  F(cairo_get_target) F(cairo_image_surface_create_for_data) F(cairo_image_surface_get_data) \
  F(cairo_image_surface_get_format) F(cairo_image_surface_get_height) \
  F(cairo_image_surface_get_stride) F(cairo_image_surface_get_width) F(cairo_line_to) \
  F(cairo_mask) F(cairo_mask_surface) F(cairo_matrix_init) F(cairo_matrix_init_translate) \
  F(cairo_mesh_pattern_begin_patch) F(cairo_mesh_pattern_curve_to) \
  F(cairo_mesh_pattern_end_patch) F(cairo_mesh_pattern_line_to) F(cairo_mesh_pattern_move_to) \
  F(cairo_mesh_pattern_set_control_point) F(cairo_mesh_pattern_set_corner_color_rgba) \
  F(cairo_move_to) F(cairo_new_path) F(cairo_paint) F(cairo_paint_with_alpha) \
  F(cairo_pattern_add_color_stop_rgba) F(cairo_pattern_create_for_surface) \
  F(cairo_pattern_create_linear) F(cairo_pattern_create_mesh) F(cairo_pattern_create_radial) \
  F(cairo_pattern_create_rgba) F(cairo_pattern_destroy) F(cairo_pattern_set_extend) \
  F(cairo_pattern_set_filter) F(cairo_pattern_set_matrix) F(cairo_pattern_status) \
  F(cairo_pop_group) F(cairo_push_group_with_content) F(cairo_rectangle) F(cairo_reset_clip) \
  F(cairo_restore) F(cairo_save) F(cairo_set_antialias) F(cairo_set_dash) \
  F(cairo_set_fill_rule) F(cairo_set_line_cap) F(cairo_set_line_join) F(cairo_set_line_width) \
  F(cairo_set_miter_limit) F(cairo_set_operator) F(cairo_set_source) F(cairo_set_source_rgb) \
  F(cairo_set_source_rgba) F(cairo_set_source_surface) F(cairo_status) F(cairo_stroke) \
  F(cairo_surface_create_similar_image) F(cairo_surface_destroy) F(cairo_surface_flush) \
  F(cairo_surface_get_device_offset) F(cairo_surface_get_type) F(cairo_surface_mark_dirty) \
  F(cairo_surface_reference) F(cairo_surface_set_device_offset) F(cairo_surface_status) \
  F(cairo_translate)

QUARVEL_DYNAMIC_TABLE_DECLARATIONS(Cairo, CairoFunctions, QUARVEL_CAIRO_FUNCTIONS)

}  // namespace quarvel::draw::detail
