; KEP_VS_Glow_4OFFSET: glow taps: position x c21-c24, four coordinates offset by c25-c28
vs_1_1
dcl_position v0
dcl_texcoord0 v1
m4x4 oPos, v0, c21
add oT0, v1, c25
add oT1, v1, c26
add oT2, v1, c27
add oT3, v1, c28
