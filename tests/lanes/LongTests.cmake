# Read by ctest, after every test is known. The programs that take minutes start first (ctest
# starts the costliest first; its own record of past times, once it has one, takes over), so a
# fresh run is not left waiting at its end on one started last. The whole-client matches run one
# or two at a time (their e2e slots), so together they are the longest chain of all. Rough seconds
# on an idle machine.
set(korvel_long_tests
  TwoClientMatch.Direct 330 TwoClientMatch.Relay 320 TwoClientMatch.NoPath 310
  TwoClientMatch.PetDirect 330 TwoClientMatch.PetRelay 320 TwoClientMatch.Four 400
  TwoClientMatch.PeerLoss 130 TwoClientMatch.RelayLoss 120
  StageRoadTests.0 260 StageRoadTests.1 260 StageRoadTests.2 260
  MatchScreenTests 150 SceneTests 140 LongPlayFaults 220 SaveFaults 130 HostileServerFaults.0 160 HostileServerFaults.1 160
  MutationTests.0 130 MutationTests.1 130
  ScreenTextOcrTests 120 TennisTests.0 70 AppTests 60 KorvelLauncherProgramTests 60 StageTests 60
  DevServerTests 55 ServerLossFaults 200)
while(korvel_long_tests)
  list(POP_FRONT korvel_long_tests test cost)
  set_tests_properties(${test} PROPERTIES COST ${cost})
endwhile()
