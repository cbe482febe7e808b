; VF after a draw, shown as a digit below what was drawn: 1 when the draw turned a lit cell dark.
;
;   a block over another, overlapping: the overlap goes dark, VF = 1
;   a block twice at the same place: it is gone, VF = 1
;   a block on dark cells, right after a collision: VF = 0
;   a block clipped at the right edge, on the rows of a lit block at column 0: the clipped part
;   neither wraps onto it nor collides, VF = 0 (the digit beside the lit block)

DIGIT_ROW = 10

    LD I, block
    LD V0, 4
    LD V1, 2
    DRW V0, V1, 4
    LD V0, 7
    LD V1, 4
    DRW V0, V1, 4
    LD V2, 4
    LD V3, DIGIT_ROW
    CALL show_vf

    LD I, block
    LD V0, 20
    LD V1, 2
    DRW V0, V1, 4
    DRW V0, V1, 4
    LD V2, 20
    CALL show_vf

    LD I, block
    LD V0, 34
    DRW V0, V1, 4
    LD V2, 34
    CALL show_vf

    LD I, block
    LD V0, 0
    LD V1, 20
    DRW V0, V1, 4
    LD V0, 60
    DRW V0, V1, 4
    LD V2, 12
    LD V3, 20
    CALL show_vf
spin:
    JP spin

; Draws the digit of VF at (V2, V3).
show_vf:
    LD V4, VF
    LD F, V4
    DRW V2, V3, 5
    RET

block:
    db 0b11111100
    db 0b11111100
    db 0b11111100
    db 0b11111100
