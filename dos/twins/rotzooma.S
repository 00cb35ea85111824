// The rotozoom's loop (rotzooma) in 16-bit code: 8086 instructions and the
// 80186's shift by an immediate, no size prefixes inside the loop.
//
// The 128 x 128 texture is tiled 2 x 2 into a 64 KiB segment of its own, so
// that texel (u >> 8, v >> 8) of the plane, with only each coordinate's
// value modulo 128 texels counting, is the byte at (v_high << 8) | u_high:
// two byte moves make the index. Per pixel pair: two texel fetches, four
// additions, one shift, one OR and one store, unrolled by 16 pairs.
#include "dos/twins/routine.inc"

    .code16
    .section .text16.rotzooma, "ax"

// void rotozoom_tile(uint16_t texture, const uint8_t* source)
// The 16 KiB at source (128 rows of 128 texels) into the 64 KiB segment
// `texture`: byte (r << 8) | c = source[(r & 127) * 128 + (c & 127)].
    .globl rotozoom_tile
rotozoom_tile:
    enter_routine
    movw ARG(0)(%bp), %es
    movw ARG(1)(%bp), %si
    xorw %di, %di
    movw $128, %dx
1:  movw $64, %cx
    rep movsw                   // columns 0-127 of row r
    subw $128, %si
    movw $64, %cx
    rep movsw                   // and again as columns 128-255
    decw %dx
    jnz 1b
    movw %es, %ax               // rows 128-255 repeat rows 0-127
    movw %ax, %ds
    xorw %si, %si
    movw $0x8000, %di
    movw $0x4000, %cx
    rep movsw
    leave_routine

// One pixel pair: CX = u, DX = v, SI = du, BP = dv, DS = the tiled texture,
// ES:DI the row's attribute bytes, k the pair's attribute byte from DI.
.macro texel_pair k
    movb %ch, %bl
    movb %dh, %bh
    addw %si, %cx
    addw %bp, %dx
    movb (%bx), %ah
    shlb $4, %ah
    movb %ch, %bl
    movb %dh, %bh
    addw %si, %cx
    addw %bp, %dx
    orb (%bx), %ah
    movb %ah, %es:\k(%di)
.endm

// void rotozoom_rows(uint16_t texture, uint16_t screen, uint16_t u, uint16_t v, uint16_t du, uint16_t dv)
// The 100 rows of the 160x100 frame buffer at screen:0000. Row y starts at
// (u - y * dv, v + y * du); each pixel steps (du, dv). Attribute bytes only.
    .globl rotozoom_rows
rotozoom_rows:
    enter_routine
    args_to 2, rotozoom_u, 3, rotozoom_v
    movb $100, rotozoom_rowsLeft
    movw ARG(4)(%bp), %si
    movw ARG(1)(%bp), %es
    movw ARG(0)(%bp), %ds       // the statics are reached through SS from here
    movw ARG(5)(%bp), %bp
    movw $1, %di                // cell 0's attribute
.Lrotozoom_row:
    movw %ss:rotozoom_u, %cx
    movw %ss:rotozoom_v, %dx
    pairs_row %al, texel_pair, %di
    subw %bp, %ss:rotozoom_u    // the next row's start: the step turned a quarter
    addw %si, %ss:rotozoom_v
    decb %ss:rotozoom_rowsLeft
    jnz .Lrotozoom_row
    leave_routine

    .section .bss.rotzooma, "aw", @nobits
    .balign 2
rotozoom_u:
    .space 2
rotozoom_v:
    .space 2
rotozoom_rowsLeft:
    .space 1
