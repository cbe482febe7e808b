; Presents a full frame, all 2048 cells lit, again and again, and beeps once for every present.
;
; Lights the cells with 32 blocks of 8 x 8, then loops over three instructions: the sound timer set to
; 2, an empty sprite (height 0: nothing changes, yet the frame is presented again), the jump back. The
; timers count instructions, so the sound timer runs out at the draw: "Beep!" on standard output, once
; for every present of the loop. Each present waits for the display's next refresh, so the program
; beeps at the display's rate.
;
; Registers:
;   V0, V1  where the next block goes
;   V2      the sound timer's start

start:
    LD I, block
    LD V1, 0
row:
    LD V0, 0
column:
    DRW V0, V1, 8
    ADD V0, 8
    SE V0, 64
    JP column
    ADD V1, 8
    SE V1, 32
    JP row
    LD V2, 2
loop:
    LD ST, V2
    DRW V0, V0, 0
    JP loop

block:
    db 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
