// The checkerboard's dissolve loop (chkbrda) in 16-bit code: 8086
// instructions and the 80186's shift by an immediate. The dither matrix
// against the threshold comes as 16 masks (FFh shown, 00h black), so a
// pixel pair is one word read, one AND with its two masks, the shift, the
// OR and one store.
#include "dos/twins/routine.inc"

    .code16
    .section .text16.chkbrda, "ax"

// void checkerboard_rows(uint16_t screen, uint16_t attribute, uint16_t pixels, uint16_t offset,
//                        uint16_t width, uint16_t height, const uint8_t* keep)
// `height` rows of the frame buffer from screen:attribute (cell 0's
// attribute of the first row) on, 160 bytes a row, from `width` bytes a row
// at pixels:offset on. keep: 16 masks, keep[(y & 3) * 4 + (x & 3)]. An odd
// width's last pixel is left out.
    .globl checkerboard_rows
checkerboard_rows:
    enter_routine
    rows_arg 5, checkerboard_rowsLeft, .Lcheckerboard_done
    movw ARG(4)(%bp), %ax
    movw %ax, %dx
    andw $1, %dx
    movw %dx, checkerboard_odd
    shrw $1, %ax
    jz .Lcheckerboard_done
    movw %ax, checkerboard_pairs
    masks_arg 6, checkerboard_keep, checkerboard_rowKeep
    far_arg 0, %es, %di
    far_arg 2, %ds, %si
.Lcheckerboard_row:
    row_masks checkerboard_rowKeep
    pushw %di
    movw %ss:checkerboard_pairs, %bx
.Lcheckerboard_pair:
    masked_pair %dx
    decw %bx
    jz .Lcheckerboard_rowEnd
    masked_pair %cx
    decw %bx
    jnz .Lcheckerboard_pair
.Lcheckerboard_rowEnd:
    popw %di
    addw $160, %di
    addw %ss:checkerboard_odd, %si
    next_row_masks checkerboard_rowKeep, checkerboard_keep
    decw %ss:checkerboard_rowsLeft
    jnz .Lcheckerboard_row
.Lcheckerboard_done:
    leave_routine

    .section .bss.chkbrda, "aw", @nobits
    .balign 2
checkerboard_rowsLeft:
    .space 2
checkerboard_pairs:
    .space 2
checkerboard_odd:
    .space 2
checkerboard_keep:
    .space 2
checkerboard_rowKeep:
    .space 2
