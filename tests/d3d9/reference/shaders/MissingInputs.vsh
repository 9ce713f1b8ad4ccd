vs_1_1
dcl_position v0
dcl_color v1
dcl_normal v2
mov oPos, v0
add oD0, v1, v2
