; A ROM that waits for a key draws nothing meanwhile, and its frames are still captured: it draws 1,
; waits for a key (B, key 5, held from frame 20), draws that key beside the 1 and waits again. Frame 15
; falls in the first wait (1 alone), frame 30 in the second, and frame 40 is the script's quit frame.

    LD V6, 2
    LD V7, 2
    LD V0, 1
    LD F, V0
    DRW V6, V7, 5
    LD V0, K
    ADD V6, 8
    LD F, V0
    DRW V6, V7, 5
    LD V0, K
spin:
    JP spin
