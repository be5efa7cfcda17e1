; KEP_VS_MESH_BUMP_DIR: world matrix, directional bump: unit tangent-space light on 2
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_tangent v3
dcl_binormal v4
; the static mesh world matrix in c21-c23
m4x3 r0.xyz, v0, c21
mov r0.w, c4.w
m3x3 r1.xyz, v1, c21
m3x3 r10.xyz, v3, c21
m3x3 r11.xyz, v4, c21
; view x projection in c0-c3
m4x4 r6, r0, c0
mov oPos, r6
; unit tangent frame
dp3 r5.w, r10, r10
rsq r5.w, r5.w
mul r10.xyz, r10, r5.w
dp3 r5.w, r11, r11
rsq r5.w, r5.w
mul r11.xyz, r11, r5.w
dp3 r5.w, r1, r1
rsq r5.w, r5.w
mul r1.xyz, r1, r5.w
mov oT0, v2
mov oT1, v2
; light c13 in tangent space
dp3 r9.x, r10, c13
dp3 r9.y, r11, c13
dp3 r9.z, r1, c13
mov r9.w, c4.x
dp3 r9.w, r9, r9
rsq r9.w, r9.w
mul r9.xyz, r9, r9.w
mov r9.w, c4.x
mov oT2, r9
; fog = clamp((end - clip z) x c9.y, 0, 1)
add r5.x, c9.x, -r6.z
mul r5.x, r5.x, c9.y
max r5.x, r5.x, c4.x
min r5.x, r5.x, c4.w
mov oFog, r5.x
