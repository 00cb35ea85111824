// The plasma's loop (plasmaa) in 16-bit code: 8086 instructions and the
// 80186's shifts by an immediate, no size prefixes inside the loop.
//
// Three segments are in use at once: the first window (DS), the frame
// buffer (ES) and the second window's current row, copied into the
// program's segment (SS) first. Per pixel pair: the left sum's low byte
// ANDed with F0h is the left nibble (its bit 8 falls away, as (a << 4) does);
// the right sum's bit 8 comes back through RCR, so the right value keeps
// its fifth bit. A mask per pixel (F0h/FFh shown, 00h black) makes the
// dissolve; unrolled by 16 pairs.
#include "dos/twins/routine.inc"

    .code16
    .section .text16.plasmaa, "ax"

// One pixel pair: DS:SI the first window's row, SS:BP the second's, ES:DI
// the frame buffer's attribute bytes, `left` and `right` the pair's masks.
.macro plasma_pair k, left, right
    movw \k(%si), %ax
    addb \k(%bp), %al
    andb \left, %al
    addb \k+1(%bp), %ah
    rcrb $1, %ah
    shrb $3, %ah
    andb \right, %ah
    orb %ah, %al
    movb %al, %es:\k(%di)
.endm

// The pixel pair at byte k with its masks: DL, DH at x mod 4 = 0, CL, CH
// at x mod 4 = 2.
.macro plasma_pair_at k
    .if \k % 4
    plasma_pair \k, %cl, %ch
    .else
    plasma_pair \k, %dl, %dh
    .endif
.endm

// void plasma_rows(uint16_t screen, uint16_t attribute, uint16_t rows,
//                  uint16_t window0, uint16_t offset0, uint16_t window1, uint16_t offset1,
//                  const uint8_t* masks)
// `rows` rows of the frame buffer from screen:attribute (the first row's
// first attribute byte) on, 160 bytes a row; row k of each window at
// segment:offset + 320 k. masks: 16 bytes, 4 a row, rows k = 0-3 and again:
// the left and right mask of the pair at x mod 4 = 0, then at x mod 4 = 2.
    .globl plasma_rows
plasma_rows:
    enter_routine
    rows_arg 2, plasma_rowsLeft, .Lplasma_done
    args_to 3, plasma_window0, 4, plasma_offset0, 5, plasma_window1, 6, plasma_offset1
    masks_arg 7, plasma_masks, plasma_rowMasks
    far_arg 0, %es, %di
.Lplasma_row:
    // The second window's row into the buffer.
    movw %es, %dx
    movw %ss, %ax
    movw %ax, %es
    movw %di, %bx
    movw $plasma_buffer, %di
    movw %ss:plasma_window1, %ds
    movw %ss:plasma_offset1, %si
    movw $80, %cx
    rep movsw
    movw %bx, %di
    movw %dx, %es
    row_masks plasma_rowMasks
    movw %ss:plasma_window0, %ds
    movw %ss:plasma_offset0, %si
    movw $plasma_buffer, %bp
    pairs_row %bl, plasma_pair_at, %si, %bp, %di
    addw $320, %ss:plasma_offset0
    addw $320, %ss:plasma_offset1
    next_row_masks plasma_rowMasks, plasma_masks
    decw %ss:plasma_rowsLeft
    jnz .Lplasma_row
.Lplasma_done:
    leave_routine

    .section .bss.plasmaa, "aw", @nobits
    .balign 2
plasma_buffer:
    .space 160
plasma_rowsLeft:
    .space 2
plasma_window0:
    .space 2
plasma_offset0:
    .space 2
plasma_window1:
    .space 2
plasma_offset1:
    .space 2
plasma_masks:
    .space 2
plasma_rowMasks:
    .space 2
