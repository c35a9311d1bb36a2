// The inventory: the shared pattern of every item (take, select, open and close its close-up)
// written once from the table of families, and the uses and sequences of the items as rows in
// the order of the game's design, one line each.
#include "Item.h"

const std::vector<Item::Family>& Item::Families() {
  static const std::vector<Family> families = {
      {"Ball", 1, {"Ire"}, false, {}},
      {"Ire", 2, {"Ball"}, false, {}},
      {"BallK", 1, {}, false, {}},
      {"Jyu", 1, {}, false, {}},
      {"Sen", 1, {"Himo", "Tuma"}, true, {}},
      {"Himo", 2, {"Sen", "Tuma", "Hari"}, true, {}},
      {"Tuma", 3, {"Himo", "Sen", "Hari", "Turi", "Yoyo"}, true, {}},
      {"Hari", 1, {"Himo", "Tuma"}, true, {}},
      {"Turi", 1, {"Tuma"}, false, {}},
      {"Yoyo", 1, {"Tuma"}, false, {}},
      {"SKey", 1, {}, false, {}},
      {"Coin", 1, {}, true, {}},
      {"Pan", 1, {}, false, {}},
      {"Den", 1, {}, true, {}},
      {"Hasa", 1, {"MKey", "Sya"}, false, {}},
      {"Koru", 1, {"MKey", "Sya"}, false, {}},
      {"MKey", 2, {"Hasa", "Koru"}, true, {}},
      {"Sya", 2, {"Hasa", "Koru"}, true, {}},
      {"SyaK", 1, {}, false, {}},
      {"Paper", 3, {"OKey", "Nuri", "HKey", "Nuno", "Hya", "Water", "Iro", "TBox"}, false, {}},
      {"OKey", 1, {"Nuri", "Paper"}, true, {}},
      {"Nuri", 2, {"OKey", "Paper"}, true, {}},
      {"HKey", 1, {"Paper"}, false, {}},
      {"Nuno", 1, {"Paper", "TBox"}, true, {}},
      {"Hya", 1, {"Paper", "TBox"}, false, {}},
      {"Water", 1, {"Paper", "TBox"}, false, {}},
      {"Iro", 1, {"Paper", "TBox"}, true, {}},
      {"Scop", 1, {"TBox"}, false, {}},
      {"TBox",
       2,
       {"Nuno", "Hya", "Water", "Iro", "Paper", "Scop", "TKey"},
       true,
       {"Paper", "Nuno", "Hya", "Water", "Iro", "Scop", "TKey"}},
      {"TKey", 1, {"TBox"}, true, {}},
      {"Sai", 1, {}, false, {}},
  };
  return families;
}

const std::vector<Item::Row>& Item::ItemRows() {
  static const std::vector<Row> rows = {
      // The title: confirm or cancel a new game, the fades into the opening and into play.
      {"PushButtonGStart", "+WhiteOp -Saisyo >Sta:1.4"},
      {"PushButtonSaisyoF", "-Saisyo"},
      {"Sta", "-Title +SOpning >Ara:2.6"},
      {"Ara", "+InterstiAd -WhiteOp >SHana:1.5"},
      {"Con", "-Title >ConH:2.6"},
      {"ConH", "+InterstiAd +AdBanner -WhiteOp"},
      {"PushButtonSBack", "+White >TitB:1.5"},

      // The opening story: pages advance by taps, pictures by time; while a picture is up the
      // dialogue box is hidden, so no page can be tapped out of turn.
      {"SHana", "+SKaiwa +SOne"},
      {"PushButtonSOpOne", "-SOne +STwo ~se10"},
      {"PushButtonSOpTwo", "-STwo +SThree ~se10"},
      {"PushButtonSOpThree", "-SThree +SFour ~se10"},
      {"PushButtonSOpFour", "-SFour +SFive ~se10"},
      {"PushButtonSOpFive", "-SFive -SKaiwa +GMOne >SHanaNi:3 ~se10"},
      {"SHanaNi", "+SKaiwa -GMOne +SSix"},
      {"PushButtonSOpSix", "-SSix -SKaiwa +GME >SHanaSan:2 ~se10"},
      {"SHanaSan", "+SKaiwa +SSeven"},
      {"PushButtonSOpSeven", "-SSeven -SKaiwa +GMTwo >SHanaYon:2.5 ~se10"},
      {"SHanaYon", "+GMThree >SHanaGo:2"},
      {"SHanaGo", "+WhiteOp >SHanaRoku:1.4"},
      {"SHanaRoku", "-SOpning >SHanaNana:2.6"},
      {"SHanaNana", "-WhiteOp +AdBanner"},

      // Called by the phone-box lock the moment its code is right.
      {"RyokuOn", "int:i=0 set:doesHaveRyokuQ save:doesHaveRyokuQ save:doesHaveConSta"},
      // Called by the lock on the box on the safe at the end of its opening: the strip jumps to
      // the safe and the hundred-yen coin is handed over.
      {"HyaGet",
       "call:DisplayWall5 -White +ShutterD +KinkoK +BlackOne +HyaI +HyaDis int:i=0 set:doesHaveHya ~se "
       "save:doesHaveHya"},
      // A place with nothing left to do, such as the phone box's emptied compartment: the tap
      // changes nothing, so the place's say= line shows in the notice strip.
      {"PushButtonLook", ""},

      // The in-game menu and its panels; the memo pad and the map, locked until an ad is watched.
      {"PushButtonMenu", "+MenuG -InterstiAd ~se10"},
      {"PushButtonMenuF", "-MenuG +InterstiAd ~se3"},
      {"PushButtonSound", "-MenuG +SoundB ~se10"},
      {"PushButtonSoundF", "+MenuG -SoundB ~se3"},
      {"PushButtonHome", "-MenuG +HomeB ~se10"},
      {"PushButtonHomeF", "+MenuG -HomeB ~se3"},
      {"PushButtonMemoO", "+MemoO ~se10"},
      {"PushButtonMemoOF", "-MemoO +InterstiAd ~se3"},
      {"PushButtonMemoA", "?d=1 +DrawP ~se10 || +MemoA -InterstiAd ~se10"},
      {"PushButtonMemoAF", "-MemoA +InterstiAd ~se3"},
      {"PushButtonMapA", "?e=1 +MapI ~se10 || +MapA -InterstiAd ~se10"},
      {"PushButtonMapAF", "-MapA +InterstiAd ~se3"},
      {"PushButtonMapDIcon", "+MapDIcon -MapLIcon"},
      {"PushButtonMapDIconF", "-MapDIcon"},
      {"PushButtonMapLIcon", "+MapLIcon -MapDIcon"},
      {"PushButtonMapLIconF", "-MapLIcon"},
      {"DrawOn", "int:d=1 set:doesHaveDraw save:doesHaveDraw"},
      {"MapOn", "int:e=1 set:doesHaveMap save:doesHaveMap"},

      // The hint: offered behind an ad while locked; the answer panel opens from it.
      {"PushButtonHintKaku", "?i=1 +Hint ~se10 || +HintA -MenuG ~se10"},
      {"PushButtonHintF", "-Hint -HintA +MenuG ~se3"},
      {"PushButtonHintAF", "-HintA +MenuG ~se3"},
      {"PushButtonAnwserKaku", "+AnwserB ~se3"},
      {"PushButtonAnwserKakuF", "-AnwserB ~se3"},

      // The ending, after the boy's thanks: two dialogue boxes whose pages advance by taps,
      // pictures held for their times, white fades, then the end pictures and the way back.
      {"PushButtonEOne", "+WhiteOp >EIti:1.4"},
      {"EIti", "+SEnding -EKai >ENi:2.6"},
      {"ENi", "-WhiteOp >ESan:2.5"},
      {"ESan", "+EKai -EKOne +EKTwo"},
      {"PushButtonETwo", "-EKai >EYon:0.5 ~se10"},
      {"EYon", "+ETwo >EGo:3.5 ~se32"},
      {"EGo", "+EThree >ERoku:5"},
      {"ERoku", "+EKai -EKTwo +EKThree"},
      {"PushButtonEThree", "+WhiteOp -EKai -EKThree >ENana:1.4 ~se10"},
      {"ENana", "+EFour >EHati:2.6"},
      {"EHati", "-WhiteOp >EKyu:2"},
      {"EKyu", "+ETKai +ETOne"},
      {"PushButtonEFour", "-ETKai >ETen:0.5 ~se10"},
      {"ETen", "+EFive >EJyuI:1.5"},
      {"EJyuI", "+ESix >EJyuNi:4"},
      {"EJyuNi", "+ETKai -ETOne +ETTwo"},
      {"PushButtonEFive", "-ETTwo +ETThree ~se10"},
      {"PushButtonESix", "-ETThree +ETFour ~se10"},
      {"PushButtonESeven", "-ETFour +ETFive ~se10"},
      {"PushButtonEEight", "-ETFive +ETSix ~se10"},
      {"PushButtonENine", "-ETSix +ETSeven ~se10"},
      {"PushButtonETen", "-ETSeven +ETEight >EJyuSan:3 ~se10"},
      {"EJyuSan", "+ETNine +ETNineB"},
      {"PushButtonEEleven", "-ETNineB +EOwa +Owa >ESac:4"},
      {"ESac", "-SEnding -ETKai +Succes >ECon:3"},
      {"ECon", "+Congra >EBa:4"},
      {"EBa", "+BackG"},

      // The ball, the air pump and the throw.
      {"PushButtonBallKaku", "-BallM +BallKaku"},
      {"PushButtonBallM", "+BallM -BallKaku"},
      {"PushButtonBallGet",
       "?!doesHaveBall int:i=0 +BlackOne +BallI +BallL +BallDis set:doesHaveBall ~se "
       "save:doesHaveBall save:doesHaveConSta"},
      {"PushButtonBallOn",
       "?doesHaveBallS int:i=0 +White +BlackOne -BlackTwo -BallI -BallS -BallDis -IreI -IreS "
       "-IreDis +BallKDis -BallKan +KuIreOne clear:doesHaveBallS clear:doesHaveIreS >KuuNi:1 ~se4 "
       "save:doesHaveBallK"},
      {"KuuNi", "-White -KuIreOne +BallKan +BallKI set:doesHaveBallK ~se"},
      {"PushButtonIreGet",
       "?!doesHaveIre int:i=0 +BlackTwo +IreI +IreL +IreDis set:doesHaveIre ~se save:doesHaveIre "
       "save:doesHaveConSta"},
      {"PushButtonIreOn",
       "?doesHaveIreS int:i=0 +White +BlackOne -BlackTwo -BallI -BallS -BallDis -IreI -IreS "
       "-IreDis +BallKDis -BallKan +KuIreOne clear:doesHaveBallS clear:doesHaveIreS >KuuNi:1 ~se4 "
       "save:doesHaveBallK"},
      {"PushButtonBallKOn",
       "?doesHaveBallKS int:i=0 +White -YoyoAkiD +KanYoyoK +SyateAki -BlackOne -BallKI "
       "-BallKS -BallKDis +BallKOn clear:doesHaveBallKS >BoIti:1 ~se5 save:doesHaveJyu"},
      {"BoIti", "+BallKAta >BoSan:1 ~se6"},
      {"BoSan", "+KanDanMae >BoYon:1"},
      {"BoYon", "+KanDanOp >BoGo:2 ~se7"},
      {"BoGo", "-White +YoyoAkiD +KanOp +BlackOne +JyuI +JyuDis set:doesHaveJyu ~se"},

      // The ten-yen coin and the power cut; the extension cable and the fan.
      {"PushButtonJyuOn",
       "?doesHaveJyuS call:DisplayWall3 +SushiQuiz +ZitenUekiK +White -RDenD +SushiOp +OmaSushiK "
       "-BlackOne -JyuI -JyuS -JyuDis +JyuOn int:i=0 clear:doesHaveJyuS set:doesHaveJyuOn "
       ">TenIti:2 ~se8 save:doesHaveJyuOn"},
      {"TenIti", "+BlackA >TenBl:1.1"},
      {"TenBl", "+ZitenOp >TenBlE:1.9 ~se9"},
      {"TenBlE", "-BlackA >SDOp:2"},
      {"SDOp", "+SDoorMae >TenOwa:1.5"},
      {"TenOwa", "+SDoorOp >TenModo:1.5 ~se11"},
      {"TenModo", "-White +SusiIn +JyuKan +OmaturiD"},
      {"PushButtonSenOn",
       "?doesHaveSenS int:i=0 +White -PanCounterD +PanCounterS +PanyaInS +SenpuQuiz -BlackOne "
       "-SenI -SenS -SenDis +SenOn clear:doesHaveSenS set:doesHaveSenOn >SenNi:1.5 ~se12 "
       "save:doesHaveSenOn"},
      {"SenNi", "+SenPaper >SenSan:1.5"},
      {"SenSan", "-White +PanCounterD +SenPaperKan ~se13"},

      // The string, the wire, the toothpick, the yo-yo and the shutter key.
      {"PushButtonHimoOn",
       "?doesHaveHimoS int:i=0 +BlackOne -BlackTwo -HariI -HariS -HariDis -HimoI -HimoS -HimoDis "
       "+TuriI +TuriDis clear:doesHaveHariS clear:doesHaveHimoS set:doesHaveTuri ~se "
       "save:doesHaveTuri"},
      {"PushButtonTumaOn",
       "?doesHaveTumaS int:i=0 +White -BlackOne -BlackThree -TumaI -TumaS -TumaDis -YoyoI -YoyoS "
       "-YoyoDis -SKeyOp +YoyoWare +SKeyDis clear:doesHaveTumaS clear:doesHaveYoyoS "
       "set:doesHaveSKey >SKaG:1.5 ~se14 save:doesHaveSKey"},
      {"SKaG", "-White -YoyoWare +SKeyOp +BlackOne +SKeyI ~se"},
      {"PushButtonHariOn",
       "?doesHaveHariS int:i=0 +BlackOne -BlackTwo -HariI -HariS -HariDis -HimoI -HimoS -HimoDis "
       "+TuriI +TuriDis clear:doesHaveHariS clear:doesHaveHimoS set:doesHaveTuri ~se "
       "save:doesHaveTuri"},
      {"PushButtonTuriOn",
       "?doesHaveTuriS int:i=0 -YoyoAkiD +White -BlackOne -TuriI -TuriS -TuriDis +TuriOn "
       "clear:doesHaveTuriS >TuIti:1.5 ~se5 save:doesHaveYoyo"},
      {"TuIti", "+TuriAge >TuNi:1.5 ~se23"},
      {"TuNi", "-White +YoyoAkiD +YoyoE +BlackOne +YoyoI +YoyoDis set:doesHaveYoyo ~se"},
      {"PushButtonYoyoOn",
       "?doesHaveYoyoS int:i=0 +White -BlackOne -BlackThree -TumaI -TumaS -TumaDis -YoyoI -YoyoS "
       "-YoyoDis -SKeyOp +YoyoWare +SKeyDis clear:doesHaveTumaS clear:doesHaveYoyoS "
       "set:doesHaveSKey >SKaG:1.5 ~se14 save:doesHaveSKey"},
      {"PushButtonSKeyOn",
       "?doesHaveSKeyS int:i=0 -OmotyayaD +FrontKan +OmotyayaKan +White -BlackOne -SKeyI -SKeyS "
       "-SKeyDis +SKeyOn clear:doesHaveSKeyS set:doesHaveSKeyOn >SKaIti:1.5 ~se15 "
       "save:doesHaveSKeyOn"},
      {"SKaIti", "+SKeyR >SKaNi:1.5 ~se16"},
      {"SKaNi", "+Shutter >SKaSan:1.5"},
      {"SKaSan", "-White +OmotyayaD +ShutterOp ~se17"},

      // The coin, the toy bread, the battery and the scissors.
      {"PushButtonCoinOn",
       "?doesHaveCoinS int:i=0 +White -PosJyuD -BlackOne -CoinI -CoinS -CoinDis +CoinOn "
       "clear:doesHaveCoinS set:doesHaveCoinOn >CIre:1.5 ~se8 save:doesHaveCoinOn"},
      {"CIre", "-White +PosJyuD +MenuQuiz"},
      {"PushButtonPanGet",
       "?!doesHavePan call:DisplayWall4 -JyuGD +PosJyuD +BlackOne +PanI +PanL +PanDis int:i=0 "
       "set:doesHavePan ~se save:doesHavePan"},
      {"PushButtonPanOn",
       "?doesHavePanS int:i=0 +White -TanPD -BlackOne -PanI -PanS -PanDis +PanOn "
       "clear:doesHavePanS set:doesHavePanOn >PIreIti:1.5 ~se18 save:doesHavePanOn"},
      {"PIreIti", "+PBoxUe >PIreNi:1.5"},
      {"PIreNi", "-White +TanPD +PBoxOp ~se7"},
      {"PushButtonDenOn",
       "?doesHaveDenS int:i=0 +White -ShuuterD -BlackOne -DenI -DenS -DenDis +DenOn "
       "clear:doesHaveDenS set:doesHaveDenOn >DeIti:1.5 ~se19 save:doesHaveDenOn"},
      {"DeIti", "+RoboM >DeNi:1.5"},
      {"DeNi", "+RoboK >DeSan:1.5 ~se20"},
      {"DeSan", "+RoboHuta >DeYon:1.5"},
      {"DeYon", "-White +ShuuterD +RoboHutaOp ~se7"},
      {"PushButtonHasaGet",
       "?!doesHaveHasa int:i=0 +RoboQuiz +RoboKan +BlackOne +HasaI +HasaL +HasaDis "
       "set:doesHaveHasa ~se save:doesHaveHasa"},
      // The only use without a clip at the tap: the first sound is the snip.
      {"PushButtonHasaOn",
       "?doesHaveHasaS int:i=0 +BoxAkiK -WoodKanD +BBoxKanK +White -BlackOne -HasaI -HasaS "
       "-HasaDis +HasaOn clear:doesHaveHasaS set:doesHaveHasaOn >HaIti:1.5 save:doesHaveHasaOn"},
      {"HaIti", "+HasaKiri >HaNi:1.5 ~se21"},
      {"HaNi", "+BBoxMae >HaSan:1.5"},
      {"HaSan", "-White +WoodKanD +BBoxOp ~se7"},

      // The cork, the shooting-gallery key, the cork gun and the shot.
      {"PushButtonKoruGet", "?!doesHaveKoru -WoodKanD +White +KoruUp int:i=0 >KoNi:1.5 save:doesHaveKoru"},
      {"KoNi", "+KoruNuki >KoSan:1.5 ~se22"},
      {"KoSan", "-White +WoodKanD +BlackOne +KoruI +KoruL +KoruDis set:doesHaveKoru ~se"},
      {"PushButtonKoruOn",
       "?doesHaveKoruS int:i=0 +BlackOne -BlackTwo -KoruI -KoruS -KoruDis -SyaI -SyaS -SyaDis +SyaKI "
       "+SyaKDis clear:doesHaveKoruS clear:doesHaveSyaS set:doesHaveSyaK ~se save:doesHaveSyaK"},
      {"PushButtonMKeyOn",
       "?doesHaveMKeyS int:i=0 -OmaturiD +OmaturiKan +White -BlackTwo -MKeyI -MKeyS -MKeyDis +MKeyOn "
       "clear:doesHaveMKeyS set:doesHaveMKeyOn >MaIti:1.5 ~se15 save:doesHaveMKeyOn"},
      {"MaIti", "+MKeyR >MaNi:1.5 ~se16"},
      {"MaNi", "+MDoorMae >MaSan:1.5"},
      {"MaSan", "+MDoorOp >MaYon:1.5 ~se11"},
      {"MaYon", "-White +OmaturiD +OmaturiIn"},
      {"PushButtonSyaOn",
       "?doesHaveSyaS int:i=0 +BlackOne -BlackTwo -KoruI -KoruS -KoruDis -SyaI -SyaS -SyaDis +SyaKI "
       "+SyaKDis clear:doesHaveKoruS clear:doesHaveSyaS set:doesHaveSyaK ~se save:doesHaveSyaK"},
      {"PushButtonSyaKOn",
       "?doesHaveSyaKS +SyaQuiz +MoguraQuiz -OmarutiInD +OmaturiInK +White -BlackOne -SyaKI -SyaKS "
       "-SyaKDis +SyaKOn int:i=0 clear:doesHaveSyaKS >SyaIti:1.5 ~se24 save:doesHavePaper"},
      {"SyaIti", "+KoruAta >SyaSan:1.5 ~se23"},
      {"SyaSan", "+DanRK >SyaYon:1.5 ~se23"},
      {"SyaYon", "+DanHuta >SyaGo:1.5"},
      {"SyaGo", "+DanHutaOp >SyaRoku:1.5 ~se7"},
      {"SyaRoku", "-White +OmarutiInD +OmaturiDanK +BlackThree +PaperI +PaperDis set:doesHavePaper ~se"},

      // The mended key and the flower shop's door, the rag and the price tag, the hundred-yen
      // coin and the vending machine, the water and the square flower pot.
      {"PushButtonOKeyOn",
       "?doesHaveOKeyS int:i=0 +BlackOne -BlackTwo -NuriI -NuriS -NuriDis -OKeyI -OKeyS -OKeyDis "
       "+HKeyI +HKeyDis clear:doesHaveNuriS clear:doesHaveOKeyS set:doesHaveHKey ~se save:doesHaveHKey"},
      {"PushButtonNuriOn",
       "?doesHaveNuriS int:i=0 +BlackOne -BlackTwo -NuriI -NuriS -NuriDis -OKeyI -OKeyS -OKeyDis "
       "+HKeyI +HKeyDis clear:doesHaveNuriS clear:doesHaveOKeyS set:doesHaveHKey ~se save:doesHaveHKey"},
      {"PushButtonHKeyOn",
       "?doesHaveHKeyS int:i=0 +BlockQuiz -FlowerSD +FlowerKan +White -BlackOne -HKeyI -HKeyS -HKeyDis "
       "+HKeyOn clear:doesHaveHKeyS set:doesHaveHKeyOn >FKaIti:1.5 ~se15 save:doesHaveHKeyOn"},
      {"FKaIti", "+HKeyR >FKaNi:1.5 ~se16"},
      {"FKaNi", "+FDMae >FKaSan:1.5"},
      {"FKaSan", "+FDoorOp >FKaYon:1.5 ~se11"},
      {"FKaYon", "-White +FlowerSD +FlowerIn"},
      // Wiping the tag waits two seconds before its first step, and plays nothing after the tap.
      {"PushButtonNunoOn",
       "?doesHaveNunoS int:i=0 +PanQuiz -PanCounterD +PanK +White -BlackOne -NunoI -NunoS -NunoDis "
       "+NunoOn clear:doesHaveNunoS set:doesHaveNunoOn >ZoIti:2 ~se27 save:doesHaveNunoOn"},
      {"ZoIti", "+NehuE >ZoNi:1.5"},
      {"ZoNi", "-White +PanCounterD +CounterK"},
      {"PushButtonHyaOn",
       "?doesHaveHyaS int:i=0 -ZihanD +ZihanK +White -BlackOne -HyaI -HyaS -HyaDis +HyaOn "
       "clear:doesHaveHyaS >HyIti:1.5 ~se8 save:doesHaveWater"},
      {"HyIti", "+WaterOti >HyNi:1.5 ~se28"},
      {"HyNi", "+WaterOp >HySan:1.5"},
      {"HySan", "call:DisplayWall2 -White +PanyaD +BlackOne +WaterI +WaterDis set:doesHaveWater ~se"},
      {"PushButtonWaterOn",
       "?doesHaveWaterS int:i=0 -FlowerInD +UekiQuiz +FlowerInKan +White -BlackOne -WaterI -WaterS "
       "-WaterDis +WaterOn clear:doesHaveWaterS set:doesHaveWaterOn >WIti:1.5 ~se29 "
       "save:doesHaveWaterOn"},
      {"WIti", "-White +FlowerInD +UekiSaku"},

      // The three flowers of the flower view: each opens when tapped; leaving closes them.
      {"PushButtonPFlower", "+White +PFLowerUe -FlowerThreeD >PFOp:0.5 ~se31"},
      {"PFOp", "-White +FlowerThreeD +PFlowerOp"},
      {"PushButtonYFlower", "+White +YFLowerUe -FlowerThreeD >YFOp:0.5 ~se31"},
      {"YFOp", "-White +FlowerThreeD +YFlowerOp"},
      {"PushButtonMFlower", "+White +MFLowerUe -FlowerThreeD >MFOp:0.5 ~se31"},
      {"MFOp", "-White +FlowerThreeD +MFlowerOp"},
      {"PushButtonFlowerModo", "-PFlowerOp -PFLowerUe -YFlowerOp -YFLowerUe -MFlowerOp -MFLowerUe"},

      // The notepad's pages, coloured with the pencil; the shovel, the key in the soil, the
      // treasure box and the wallet; the boy.
      {"PushButtonPaperOne",
       "?doesHaveIroS -BlackOne +IroQuiz -PaperM +PaperKan -BlackOne -IroI -IroS -IroDis int:i=0 "
       "clear:doesHaveIroS set:doesHaveIroOn ~se26 save:doesHaveIroOn || +PaperOne -PaperTwo ~se25"},
      {"PushButtonPaperTwo", "-PaperOne +PaperTwo ~se25"},
      // Taking the shovel takes the notepad out of the inventory first.
      {"PushButtonScopGet",
       "?!doesHaveScop -BlackThree -PaperI -PaperS -PaperDis +BlackOne +ScopI +ScopL +ScopDis "
       "int:i=0 clear:doesHavePaperS set:doesHaveScop ~se save:doesHaveScop"},
      {"PushButtonScopOn",
       "?doesHaveScopS int:i=0 -UekiMeD +White -BlackOne -ScopI -ScopS -ScopDis +ScopOn "
       "clear:doesHaveScopS set:doesHaveScopOn >ScoIti:1.5 ~se30 save:doesHaveScopOn"},
      {"ScoIti", "-White +UekiMeD +TKeyOp"},
      {"PushButtonTKeyOn",
       "?doesHaveTKeyS +White -BlackOne -BlackTwo -TKeyI -TKeyS -TBoxI -TBoxS -TKeyDis -TBoxDis "
       "+SaiDis -TBoxO +TKeyOn int:i=0 clear:doesHaveTKeyS clear:doesHaveTBoxS >HakoIti:1.5 ~se33 "
       "save:doesHaveSai"},
      {"HakoIti", "-TKeyOn +TKeyR >HakoNi:1.5 ~se34"},
      {"HakoNi", "-TKeyR +TBoxMae >HakoSan:1.5"},
      {"HakoSan", "-TBoxMae +TBoxOp >HakoYon:2 ~se7"},
      {"HakoYon", "-White -TBoxOp +BlackOne +TBoxO +SaiI +SaiDis set:doesHaveSai ~se"},
      {"PushButtonSyoKai", "-SyoOne +SyoTwo ~se10"},
      // Giving the wallet switches to the ending music; without it, the boy talks.
      {"PushButtonSaiOn",
       "?doesHaveSaiS -SaiI -SaiS -SaiDis -BlackOne -SyoKai +SyoTwoKai -SyoOne +SyoTwo -BGM +EBGM "
       "int:i=0 clear:doesHaveSaiS || +SyoKai +SyoOne ~se10"},
      {"PushButtonSaiKaiOn",
       "?doesHaveSaiS -SaiI -SaiS -SaiDis -BlackOne -SyoKai +SyoTwoKai -BGM +EBGM int:i=0 "
       "clear:doesHaveSaiS || -SyoKai -SyoTwo +SyoOne ~se10"},
  };
  return rows;
}

namespace {
const char* const kBacking[] = {"", "BlackOne", "BlackTwo", "BlackThree", "BlackFour"};
}

std::vector<std::pair<std::string, std::string>> Item::InventoryRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Family& f : Families()) {
    std::string x = f.stem, flag = "doesHave" + x, sel = flag + "S";
    if (f.genericTake)
      rows.push_back({"PushButton" + x + "Get", "?!" + flag + " int:i=0 +" + kBacking[f.slot] + " +" + x + "I +" + x +
                                                    "L +" + x + "Dis set:" + flag + " ~se save:" + flag});
    std::string select = "?" + flag + " ?!" + sel + " +" + x + "S set:" + sel;
    for (const char* p : f.group) select += std::string(" -") + p + "S clear:doesHave" + p + "S";
    rows.push_back({"PushButton" + x + "S", select + " ~se1"});
    std::string open = "+" + x + "Dis";
    for (const char* p : f.openOrder.empty() ? f.group : f.openOrder) open += std::string(" -") + p + "Dis";
    rows.push_back({"PushButton" + x + "Dis", open + " ~se2"});
    rows.push_back({"PushButton" + x + "DisF", "-" + x + "Dis ~se3"});
  }
  for (const Row& r : ItemRows()) rows.push_back({r.name, r.ops});
  return rows;
}
