; Catch: a paddle at the bottom of the screen catches dots that fall from the top.
;
; Steer with key C (left) and key D (right): the D-pad or either stick. A caught dot scores a point
; (the three digits at the top left); a missed one costs one of the three lives (the digit at the top
; right). With no lives left the final score stays on show for two seconds; then let go of the
; steering and press any key to play again.
;
; Time is counted in frames: every draw shows one frame, at 60 frames a second, and nothing else
; takes any noticeable time. The game therefore draws exactly once per step, also when nothing moves
; (an empty sprite of height 0), so that it runs at an even pace: three paddle steps and then one dot
; step, four frames in all, round after round.
;
; Both moving things are moved with a single draw by XORing only the pixels that change: the 7-pixel
; paddle moves one pixel with the sprite 10000001 (one end off, the other on), and the dot falls one
; row with a two-row sprite (its old pixel off, the one below on).
;
; Registers:
;   V0..V2  scratch (the score's digits)
;   V5      paddle x, the paddle's left end
;   V6, V7  dot x and y
;   V8      score
;   V9      lives
;   VB, VD  where a digit goes
;   VC      the paddle's row
;   VE      scratch
;   VF      flags

KEY_LEFT = 0xC
KEY_RIGHT = 0xD

PADDLE_Y = 31           ; the bottom row
PADDLE_WIDTH = 7
PADDLE_MAX_X = 64 - PADDLE_WIDTH
DOT_TOP = 6             ; dots start below the digits
LIVES = 3
PAUSE_FRAMES = 120      ; two seconds

start:
    CLS
    LD V8, 0
    LD V9, LIVES
    LD V5, PADDLE_MAX_X / 2
    LD VC, PADDLE_Y
    LD I, paddle
    DRW V5, VC, 1
    CALL draw_score
    CALL draw_lives
    CALL new_dot

round:
    CALL move_paddle
    CALL move_paddle
    CALL move_paddle
    CALL move_dot
    SE V9, 0
    JP round

game_over:
    LD VE, PAUSE_FRAMES
pause:
    DRW V0, V0, 0
    ADD VE, -1
    SE VE, 0
    JP pause
    ; Wait until the steering keys are let go, so that the last move does not start a new game.
release:
    DRW V0, V0, 0       ; a frame, so that keys let go read as released
    LD VE, KEY_LEFT
    SKNP VE
    JP release
    LD VE, KEY_RIGHT
    SKNP VE
    JP release
    LD VE, K            ; any key
    JP start

; One paddle step: a pixel to the left or right while the key is held, else an empty frame.
move_paddle:
    LD VE, KEY_LEFT
    SKNP VE
    JP paddle_left
    LD VE, KEY_RIGHT
    SKNP VE
    JP paddle_right
stand_still:
    DRW V0, V0, 0
    RET
paddle_left:
    SNE V5, 0
    JP stand_still      ; at the left edge
    ADD V5, -1
    LD I, paddle_step   ; lights the new left end, darkens the old right end
    DRW V5, VC, 1
    RET
paddle_right:
    SNE V5, PADDLE_MAX_X
    JP stand_still      ; at the right edge
    LD I, paddle_step   ; darkens the old left end, lights the new right end
    DRW V5, VC, 1
    ADD V5, 1
    RET

; One dot step: the dot falls a row; from the row above the paddle it is caught or missed.
move_dot:
    SE V7, PADDLE_Y - 1
    JP fall
    LD I, dot           ; take the dot away
    DRW V6, V7, 1
    LD VE, V6           ; caught when dot x - paddle x is 0 to PADDLE_WIDTH - 1
    SUB VE, V5
    SNE VF, 0
    JP missed           ; borrow: the dot is left of the paddle
    LD V0, PADDLE_WIDTH
    SUB VE, V0
    SE VF, 0
    JP missed           ; no borrow: the dot is right of the paddle
    CALL draw_score     ; XOR the old score off, count, draw the new one
    ADD V8, 1
    CALL draw_score
    JP new_dot
missed:
    CALL draw_lives
    ADD V9, -1
    CALL draw_lives
    SE V9, 0
    JP new_dot
    RET                 ; no lives left: the round loop ends the game
fall:
    LD I, dot_step
    DRW V6, V7, 2
    ADD V7, 1
    RET

; A new dot at a random column of the top row.
new_dot:
    RND V6, 63
    LD V7, DOT_TOP
    LD I, dot
    DRW V6, V7, 1
    RET

; XORs the score, in three decimal digits, at the top left.
draw_score:
    LD I, digits
    LD B, V8
    LD V2, [I]
    LD VB, 0
    LD VD, 0
    LD F, V0
    DRW VB, VD, 5
    ADD VB, 5
    LD F, V1
    DRW VB, VD, 5
    ADD VB, 5
    LD F, V2
    DRW VB, VD, 5
    RET

; XORs the lives digit at the top right.
draw_lives:
    LD VB, 64 - 4
    LD VD, 0
    LD F, V9
    DRW VB, VD, 5
    RET

paddle:
    db 0b11111110
paddle_step:
    db 0b10000001
dot:
    db 0b10000000
dot_step:
    db 0b10000000
    db 0b10000000
digits:                 ; the score's hundreds, tens and ones, written by LD B
    db 0, 0, 0
