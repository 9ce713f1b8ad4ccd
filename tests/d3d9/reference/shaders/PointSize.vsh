vs_1_1
dcl_position v0
dcl_psize v1
mov oPos, v0
mov oPts, v1.x
