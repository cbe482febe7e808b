; Counts its own passes, then stops: the core benchmark's arithmetic loop, whose rounds are counted in
; V4 (one in 256) and V5 (one in 65536). After ROUNDS_HIGH * 65536 rounds the program reaches a word
; that is no instruction, which the main loop then reports on every pass.
;
; Never draws, so that every pass after the first is one instruction and the platform's checks.
; Passes before the first report: 6 per round, and 2 more for each wrap of V0 and of V4, less the last
; jump back: 6 * R + 2 * (R / 256) + 2 * (R / 65536) - 1 for R rounds.
;
; Registers:
;   V0      the round, modulo 256; V1..V3 the arithmetic on it
;   V4, V5  how many times V0 and V4 wrapped

ROUNDS_HIGH = 255

loop:
    ADD V0, 1
    ADD V1, V0
    SUB V2, V1
    AND V3, V1
    SE V0, 0
    JP loop
    ADD V4, 1
    SE V4, 0
    JP loop
    ADD V5, 1
    SE V5, ROUNDS_HIGH
    JP loop
    dw 0x0001           ; the end
