; A key stays pressed until the next present, even once its button is let go: the left digit is the
; key as read well after the button was let go (1, still pressed), the right digit as read right after
; the present that drew the left one (0, released).
;
; A (key 4) is held at frame 10 only. Once the ROM sees the key, it spins without drawing for about
; seven frames, far longer than the button stays down.

KEY = 4
ROUNDS = 16             ; of 256 passes of 3 instructions each

    LD V0, KEY
wait:
    SKP V0
    JP wait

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

    LD V6, 20
    LD V7, 10
    CALL show_key
    ADD V6, 8
    CALL show_key
spin:
    JP spin

; Draws 1 at (V6, V7) when the key reads pressed, else 0.
show_key:
    LD V5, 0
    SKNP V0
    LD V5, 1
    LD F, V5
    DRW V6, V7, 5
    RET
