; KEP_VS_MESH_VCOLOR: world matrix, flat colour c16, no fog
vs_1_1
dcl_position v0
dcl_texcoord0 v2
; the static mesh world matrix in c21-c23
m4x3 r0.xyz, v0, c21
mov r0.w, c4.w
; view x projection in c0-c3
m4x4 r6, r0, c0
mov oPos, r6
mov oD0, c16
mov oT0, v2
