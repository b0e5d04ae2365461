// The demo project: a packed project file with its page packs and its
// media files, written entirely by our own code. Every table is written
// with the column list of the loader that reads it, by column name, so the
// file always matches the player.
//
// What it holds: a start window of fifteen pages (captions, shapes, images,
// TeX text, sound and video; hover highlights and tab stops; navigation by
// click and by Enter on a lit button; a page whose button runs a multiple
// action that moves a ball and shows a group with a wipe; a grid of tiles,
// an array family, that repeated actions hide and show, the first of a page
// sequence of two pages stepped with next and previous), a second window
// opened from the images page, and a last page that computes a product into
// a caption when its Compute button is clicked and whose Finish button
// closes the project. The TeX page's captions and its TeX object (text,
// formulae and a link) are typeset from bitmap TeX fonts that the TeX font
// maker makes from Latin Modern into pack 0. The sound and video page plays
// a tune whose sync points light its words, and a video on a video screen;
// the media files lie beside the project in "wav/" and "avi/" (demo_media.h
// makes them). The typing page after it takes an answer in an input box
// that the answer checker checks, shows a rich text in a text box and lists
// the window's history pages in a list box. The drag-and-drop page after it
// lets the reader drag three pieces into the slots of a tray once "Enable
// drag" has run; a piece dropped outside the slots goes back. Three small
// pages after it form a page sequence whose slider's squares go to each of
// them; the last one leads on to the last page. Every button is one image
// (its face and lit face pictures of its page's pack), and every picture
// lies in a pack, so that the demo plays whole from a web server. Beside
// the pages, a row of each graphic kind, which no page shows and kvgraphic
// draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::demo {

// The file names the demo writes into its folder.
inline constexpr const char* kProjectFile = "demo.kvq";

// Windows, pages and objects, for the walk script and the tests.
struct DemoIds {
  static constexpr std::int32_t kMainWindow = 1;
  static constexpr std::int32_t kSecondWindow = 2;

  static constexpr std::int32_t kWelcomePage = 1;
  static constexpr std::int32_t kShapesPage = 2;
  static constexpr std::int32_t kImagesPage = 3;
  static constexpr std::int32_t kGoodbyePage = 4;
  static constexpr std::int32_t kTexPage = 5;
  static constexpr std::int32_t kStructurePage = 6;
  static constexpr std::int32_t kFamiliesPage = 7;
  static constexpr std::int32_t kSequencePage = 8;
  static constexpr std::int32_t kSecondPage = 10;
  static constexpr std::int32_t kMediaPage = 11;
  static constexpr std::int32_t kMotionPage = 14;
  static constexpr std::int32_t kWindowedPage = 16;
  static constexpr std::int32_t kDragPage = 12;
  static constexpr std::int32_t kFirstStepPage = 13;
  static constexpr std::int32_t kSecondStepPage = 1320;
  static constexpr std::int32_t kThirdStepPage = 1340;

  // Buttons (images: each is one object with its caption) and what they do.
  static constexpr std::int32_t kWelcomeNext = 102;    // to the shapes page
  static constexpr std::int32_t kShapesBack = 205;     // to the welcome page
  static constexpr std::int32_t kShapesNext = 206;     // to the moves and groups page
  static constexpr std::int32_t kShapesFadeIn = 210;   // fades the lamp in
  static constexpr std::int32_t kShapesFadeOut = 212;  // and out again
  static constexpr std::int32_t kShapesLamp = 214;     // the shape they fade
  static constexpr std::int32_t kRoundedFigure = 202;  // the rounded rectangle, a picture
  static constexpr std::int32_t kImagesOpen = 305;     // opens the second window
  static constexpr std::int32_t kImagesNext = 306;     // to the TeX page
  static constexpr std::int32_t kTexBack = 505;        // to the images page
  static constexpr std::int32_t kTexNext = 506;        // to the sound and video page
  static constexpr std::int32_t kTexLight = 521;       // fixes the TeX link's highlight
  static constexpr std::int32_t kTexClear = 523;       // and clears it again
  static constexpr std::int32_t kPlaySound = 1108;     // "Play multimedia": the sound
  static constexpr std::int32_t kPlayVideo = 1110;     // "Play multimedia": the video
  static constexpr std::int32_t kMediaBack = 1112;     // to the TeX page
  static constexpr std::int32_t kMediaNext = 1114;     // to the typing page
  static constexpr std::int32_t kFinish = 402;         // closes the project
  static constexpr std::int32_t kCompute = 406;        // sets the product caption
  static constexpr std::int32_t kProductText = 405;    // the caption it sets
  static constexpr std::int32_t kSecondClose = 1002;   // closes the second window

  // The moves and groups page: Go runs the multiple action, which moves the
  // ball into the ring and shows the group; Back and Next.
  static constexpr std::int32_t kStructureBall = 603;
  static constexpr std::int32_t kStructureRing = 604;
  static constexpr std::int32_t kStructureGroup = 620;
  static constexpr std::int32_t kStructureChain = 630;
  static constexpr std::int32_t kStructureGo = 640;
  static constexpr std::int32_t kStructureBack = 642;
  static constexpr std::int32_t kStructureNext = 644;

  // The grid page: a family of nine tiles in three rows; a click on a tile
  // hides the array's tile at the current index (its own, as the click
  // makes it current); Hide all and Show all run repeated actions over the
  // family; Next steps on in the page sequence, whose second page steps
  // back with Previous or goes on to the images page.
  static constexpr std::int32_t kFamily = 720;
  static constexpr std::int32_t kFamilyArray = 721;
  static constexpr std::int32_t kFirstTile = 701;  // tiles 701 to 709, index values 0 to 8
  static constexpr std::int32_t kFamiliesHideAll = 740;
  static constexpr std::int32_t kFamiliesShowAll = 742;
  static constexpr std::int32_t kFamiliesNext = 744;
  static constexpr std::int32_t kHideLoop = 760;
  static constexpr std::int32_t kShowLoop = 761;
  static constexpr std::int32_t kSequence = 1;
  static constexpr std::int32_t kSequenceBack = 840;
  static constexpr std::int32_t kSequenceNext = 842;

  // The images of the images page.
  static constexpr std::int32_t kNaturalImage = 301;    // natural size, from the pack
  static constexpr std::int32_t kStretchedImage = 302;  // stretched, from the pack
  static constexpr std::int32_t kTilesImage = 303;      // natural size, from the pack

  // The TeX page: a TeX object whose link (its label "Tic520_1" when the
  // page is first shown) leads on to the sound and video page, the link's image
  // row, and the picture beside the text.
  static constexpr std::int32_t kTexObject = 520;
  static constexpr std::int32_t kTexLinkImage = 1;
  static constexpr std::int32_t kTexImage = 509;

  // The sound and video page: the two multimedia items, the video screen,
  // the words the sound's sync points light (one per note), and the
  // resource rows of the media files (wav/1101.wav, avi/1102.avi).
  static constexpr std::int32_t kSound = 1101;
  static constexpr std::int32_t kVideo = 1102;
  static constexpr std::int32_t kScreen = 1103;
  static constexpr std::int32_t kFirstWord = 1104;  // 1104 to 1107
  static constexpr std::int32_t kSoundFile = 1101;
  static constexpr std::int32_t kVideoFile = 1102;

  // The animation and panorama page, reached by Motion on the sound and
  // video page: an animation of drawn frames and a panorama over a wide
  // drawn landscape, with their buttons.
  static constexpr std::int32_t kMotionOpen = 1400;  // on the sound and video page
  static constexpr std::int32_t kAnimation = 1402;
  static constexpr std::int32_t kPanorama = 1403;
  static constexpr std::int32_t kPlayAnimation = 1410;     // "Play animation"
  static constexpr std::int32_t kMovePanorama = 1412;      // "Move panorama": to bottom right
  static constexpr std::int32_t kPositionPanorama = 1414;  // "Position panorama": back to the start
  static constexpr std::int32_t kMotionBack = 1416;        // to the sound and video page
  static constexpr std::int32_t kMotionNext = 1418;        // to the typing page
  static constexpr std::int32_t kPanoramaMove = 1421;
  static constexpr std::int32_t kPanoramaStart = 1431;
  static constexpr std::int32_t kFramesFile = 1401;
  static constexpr std::int32_t kLandscapePicture = 1402;

  // The typing page: an input box whose answer the answer checker checks
  // when Enter is pressed (a conditional action on a function of the typed
  // text, which sets the verdict caption to "Right" or "Try again"), a
  // button that resets the box, a text box showing a rich text of the
  // page's pack, and a list box of the window's history pages that goes to
  // the one chosen.
  static constexpr std::int32_t kAnswerBox = 1603;
  static constexpr std::int32_t kVerdictText = 1604;
  static constexpr std::int32_t kResetAnswer = 1605;  // "Reset input box"
  static constexpr std::int32_t kRichTextBox = 1607;
  static constexpr std::int32_t kPagesList = 1609;
  static constexpr std::int32_t kWindowedBack = 1610;  // to the sound and video page
  static constexpr std::int32_t kWindowedNext = 1612;  // to the drag-and-drop page
  static constexpr std::int32_t kCheckAnswer = 1620;   // the conditional action
  static constexpr std::int32_t kAnswerSum = 1630;     // the checker's function
  static constexpr std::int32_t kRichText = 1600;      // the text's resource row

  // The drag-and-drop page: three pieces that the drag set lets the reader
  // drag once "Enable drag" has run, three slots in a tray, each the target
  // of a drop site that snaps the piece onto it and, 100 ms after the drop,
  // sets the verdict caption to "Well placed" by assignment; a piece
  // dropped outside the slots returns to its start by a short move.
  static constexpr std::int32_t kDragSet = 1250;
  static constexpr std::int32_t kFirstSlot = 1204;      // slots 1204 to 1206
  static constexpr std::int32_t kPlacedText = 1207;     // the verdict caption
  static constexpr std::int32_t kFirstPiece = 1210;     // pieces 1210 to 1212
  static constexpr std::int32_t kDragBack = 1220;       // to the typing page
  static constexpr std::int32_t kEnableDrag = 1222;     // "Enable drag"
  static constexpr std::int32_t kDragNext = 1224;       // to the first step page
  static constexpr std::int32_t kFirstDropSite = 1260;  // sites 1260 to 1262
  static constexpr std::int32_t kSayWellPlaced = 1270;  // the sites' hit action's assignment

  // The step pages, a page sequence of three pages, each with a slider
  // whose squares go to the sequence's pages (the shown page's square
  // filled); Next steps on in the sequence and, on the last page, goes to
  // the goodbye page; Back goes to the drag-and-drop page.
  static constexpr std::int32_t kStepSequence = 1300;
  static constexpr std::int32_t kFirstStepSlider = 1310;
  static constexpr std::int32_t kSecondStepSlider = 1330;
  static constexpr std::int32_t kThirdStepSlider = 1350;
  static constexpr std::int32_t kFirstStepBack = 1312;
  static constexpr std::int32_t kSecondStepBack = 1332;
  static constexpr std::int32_t kThirdStepBack = 1352;
  static constexpr std::int32_t kFirstStepNext = 1314;
  static constexpr std::int32_t kSecondStepNext = 1334;
  static constexpr std::int32_t kThirdStepNext = 1354;  // to the goodbye page

  // The graphic kinds' rows, which no page shows: the graphic (table
  // "sdata90") whose items are one row of each other graphic kind, drawn by
  // kvgraphic (`kvgraphic demo.kvq 39 1 OUT.png`), and the project-wide
  // real variable and sine function that its graph plots.
  static constexpr std::int32_t kGraphic = 1;
  static constexpr std::int32_t kGraphX = 1700;
  static constexpr std::int32_t kGraphSine = 1701;

  // Every page of the project.
  static constexpr std::int32_t kPages[] = {
      kWelcomePage,    kShapesPage,    kStructurePage, kFamiliesPage, kSequencePage, kImagesPage,
      kTexPage,        kMediaPage,     kMotionPage,    kWindowedPage, kDragPage,     kFirstStepPage,
      kSecondStepPage, kThirdStepPage, kGoodbyePage,   kSecondPage};
};

// Writes the demo project into folder (created when missing). With
// unpacked, its tables also go into the folder as an unpacked project (one
// table file per tag beside the packed file, the packs and the media), and
// every resource is also a file at its stored path ("kfb/900.kfb").
// Answers an empty string on success, else what went wrong.
std::string WriteDemoProject(const std::string& folder, bool unpacked = false);

}  // namespace kv::demo
