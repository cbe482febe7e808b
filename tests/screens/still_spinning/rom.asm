; Frames in which the ROM does not draw are captured as what the screen shows then: the ROM draws 1,
; spins about seven frames without drawing, draws 2 beside it, then spins for ever. Frame 8 falls in
; the first spin (1 alone), frame 30 long after the last draw.

ROUNDS = 16             ; of 256 passes of 3 instructions each

    LD V6, 2
    LD V7, 2
    LD V0, 1
    LD F, V0
    DRW V6, V7, 5

    LD V2, 0
outer:
    LD V1, 0
inner:
    ADD V1, 1
    SE V1, 0
    JP inner
    ADD V2, 1
    SE V2, ROUNDS
    JP outer

    ADD V6, 8
    LD V0, 2
    LD F, V0
    DRW V6, V7, 5
spin:
    JP spin
