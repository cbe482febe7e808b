; A sprite's start wraps around the screen; what then lies past the right or bottom edge is clipped,
; not wrapped. Each copy of the 8 x 5 sprite below is drawn at a place whose start is off the screen
; or whose end is.

    LD I, sprite
    LD V0, 64 + 6       ; starts at (6, 8): the whole sprite
    LD V1, 32 + 8
    DRW V0, V1, 5
    LD V0, 60           ; (60, 8): columns 60 to 63 only, nothing at 0 to 3
    LD V1, 8
    DRW V0, V1, 5
    LD V0, 24           ; (24, 29): rows 29 to 31 only, nothing at 0 and 1
    LD V1, 29
    DRW V0, V1, 5
    LD V0, 128 + 60     ; starts at (60, 29) and is clipped at both edges
    LD V1, 64 + 29
    DRW V0, V1, 5
spin:
    JP spin

sprite:
    db 0b11111111
    db 0b11000001
    db 0b10100001
    db 0b10010001
    db 0b11111111
