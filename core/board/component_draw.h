// Drawing a component on the board: outline, texts, pins and force vector,
// and the highlight of one component.
//
// Draw modes: 0 draw (OR), 1 draw XOR, 2 clear, 3 erase an XOR drawing; an
// item class whose draw-mode bit is clear draws in XOR and adds 1.
#pragma once
#include <cstdint>

struct CompRec;

// Display flag bits the component drawing reads.
inline constexpr uint32_t DISP_CMP_PINS = 0x02;
inline constexpr uint32_t DISP_CMP_OUTLINE = 0x04;
inline constexpr uint32_t DISP_CMP_REFDES = 0x08;
inline constexpr uint32_t DISP_CMP_VALUE = 0x10;
inline constexpr uint32_t DISP_FORCE_VECTORS = 0x200;
inline constexpr uint32_t DISP_TRUE_ANGLE_TEXT = 0x10000;
// Draw-mode bits (set: OR).
inline constexpr uint32_t DM_CMP_OUTLINE = 0x01;
inline constexpr uint32_t DM_CMP_TEXT = 0x02;
inline constexpr uint32_t DM_MARKERS = 0x100;
inline constexpr uint32_t DM_FORCE_VECTORS = 0x200;

inline constexpr int32_t CMP_LOCKED_COLOR = 8;   // outline of a locked component

// Outline, texts, pins and force vector in the normal mode / erased.
void cmp_draw(CompRec* comp);
void cmp_erase(CompRec* comp);
// Without pins, mode 0: the full redraw's callback.
void cmp_draw_no_pins(CompRec* comp);
void cmp_draw_parts(CompRec* comp, int32_t with_pins, int32_t mode);
// Every component meeting the window (all of them while force vectors are
// shown), polling for a user break.
void cmp_draw_all(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// In the silk colour of the component's side, when that silk is shown.
void cmp_draw_ref_text(CompRec* comp, int32_t mode);
void cmp_draw_value_text(CompRec* comp, int32_t mode);
void cmp_ref_text_draw(CompRec* comp, int32_t colour, int32_t mode);
void cmp_value_text_draw(CompRec* comp, int32_t colour, int32_t mode);
void cmp_draw_pins(CompRec* comp, int32_t erase);
void cmp_draw_component_force(CompRec* comp, int32_t mode);
void cmp_draw_force_vector(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t rotation, int32_t mode);

// The angle a component text is drawn at before the reading-direction rule:
// mirrored components turn the other way.
int32_t cmp_text_angle(int32_t rotation, int32_t text_rotation);
// An angle in whole degrees, rounded down (also below 0), for the status fields.
int32_t cmp_angle_degrees(int32_t angle);
// The silk colour of the component's side, or -1 when that silk is hidden.
int32_t cmp_silk_color(const CompRec* comp);

// ---- highlight ----
void cmp_highlight_on(CompRec* comp, int32_t with_texts);
void cmp_highlight_off(CompRec* comp, int32_t with_texts);
void cmp_highlight_clear();
void cmp_highlight_redraw();
CompRec* cmp_highlighted();
// Forgets the highlight, without drawing, when it is on the component about to be freed.
void cmp_highlight_forget(const CompRec* comp);
void cmp_draw_state(CompRec* comp, int32_t with_texts, int32_t on);
