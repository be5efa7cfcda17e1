; KEP_VS_MESH_LIT_SMAP: world matrix, unlit; light-map coordinate on 1, object-space shadow coordinate on 2
vs_1_1
dcl_position v0
dcl_texcoord0 v2
dcl_blendweight v3
; the static mesh world matrix in c21-c23
m4x3 r0.xyz, v0, c21
mov r0.w, c4.w
; view x projection in c0-c3
m4x4 r6, r0, c0
mov oPos, r6
mov oT0, v2
mov oT1, v3
; shadow-map coordinate from the rows c5-c8
dp4 oT2.x, v0, c5
dp4 oT2.y, v0, c6
dp4 oT2.z, v0, c7
dp4 oT2.w, v0, c8
; fog = clamp((end - clip z) x c9.y, 0, 1)
add r5.x, c9.x, -r6.z
mul r5.x, r5.x, c9.y
max r5.x, r5.x, c4.x
min r5.x, r5.x, c4.w
mov oFog, r5.x
