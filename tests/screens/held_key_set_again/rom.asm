; A key whose button is held reads pressed again right after a present, which released it: the ROM
; waits for key 4 (A, held from frame 10 on), draws its digit (a present), then shows the key as read
; at once: 1, pressed.

KEY = 4

    LD V0, KEY
wait:
    SKP V0
    JP wait
    LD V6, 20
    LD V7, 10
    LD F, V0
    DRW V6, V7, 5
    LD V5, 0
    SKNP V0
    LD V5, 1
    LD F, V5
    ADD V6, 8
    DRW V6, V7, 5
spin:
    JP spin
