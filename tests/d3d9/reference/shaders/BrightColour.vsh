vs_3_0
dcl_position v0
dcl_position o0
dcl_color o1
def c0, 2, 1, 0.5, 1
mov o0, v0
mov o1, c0
