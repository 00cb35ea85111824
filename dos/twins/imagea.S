// The pictures' pixel-pair loop (imagea) in 16-bit code: 8086 instructions
// and the 80186's shift by an immediate. A pair is one word read, one AND
// with the colour in both halves, the shift, the OR and one store.
#include "dos/twins/routine.inc"

    .code16
    .section .text16.imagea, "ax"

// void image_pair_rows(uint16_t screen, uint16_t attribute, uint16_t pixels, uint16_t offset,
//                      uint16_t width, uint16_t height, uint8_t colour)
// `height` rows of width / 2 pixel pairs from pixels:offset on, read on
// without a gap, into the frame buffer from screen:attribute on, each row
// 160 - width bytes after the last attribute of the one before.
    .globl image_pair_rows
image_pair_rows:
    enter_routine
    rows_arg 5, image_rowsLeft, .Limage_done
    movw ARG(4)(%bp), %ax
    movw $160, %dx
    subw %ax, %dx
    movw %dx, image_gap
    shrw $1, %ax
    jz .Limage_done
    movw %ax, image_pairs
    movb ARG(6)(%bp), %dl
    movb %dl, %dh
    far_arg 0, %es, %di
    far_arg 2, %ds, %si
.Limage_row:
    movw %ss:image_pairs, %cx
    shrw $1, %cx
    jnc 2f
    masked_pair %dx             // an odd count: one pair before the twos
    jcxz .Limage_rowEnd
2:
    masked_pair %dx
    masked_pair %dx
    loop 2b
.Limage_rowEnd:
    addw %ss:image_gap, %di
    decw %ss:image_rowsLeft
    jnz .Limage_row
.Limage_done:
    leave_routine

    .section .bss.imagea, "aw", @nobits
    .balign 2
image_rowsLeft:
    .space 2
image_pairs:
    .space 2
image_gap:
    .space 2
