#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Deadline.h"
#include "Lexer.h"

namespace eng {

struct ObjectDecl {
  std::string name;
  int parent = -1;  // index into SceneDoc::objects
  SourcePos pos;
  std::vector<std::pair<std::string, std::string>> attrs;  // key, value ("" for bare flags)
};

struct ClipDecl {
  std::string name;
  std::string file;  // absolute
  SourcePos pos;
};

// A scene file after includes and templates are expanded: the object tree in file order.
struct SceneDoc {
  std::string file;
  std::string folder;
  std::vector<ObjectDecl> objects;
  std::vector<ClipDecl> clips;
  std::map<std::string, bool> mixerParams;  // parameter name -> true for the music group
};

// Reads a scene file (words, quotes and comments as Lexer reads them). Syntax, one item per
// line, children indented two spaces under parents:
//   # comment
//   sound NAME FILE               a clip, FILE relative to the scene file
//   mixer PARAM music|effects     a mixer parameter and the group it sets
//   template NAME(a, b)           a reusable shape: the indented lines below, one root object;
//                                 $a and $b are replaced, {expr} is computed (+ - * / ( ))
//   +NAME(x, y)                   the template's lines here; lines indented under it become
//                                 children of its root object
//   include FILE                  the lines of FILE here, at this indentation
//   Name key=value flag ...       an object
//   | key=value ...               more attributes of the object above
// Object attributes (read when the scene is built):
//   at=X,Y[,Z]  size=W,H  rect=X,Y,W,H   position in the parent, and the object's rectangle
//   hidden                                not shown at start
//   picture=FILE | glyph:TEXT  color=#RRGGBB[AA]
//   text="..." font=SIZE textcolor=#RRGGBB align=left|center|right
//                                         a text, wrapped to the box and centred in its height
//   tap=Class.Method;...  back  slider=MIN,MAX,VALUE  drag=Class.Method  ontap=Class.Method
//   backexits                             while it is the top-most full-screen cover and no back
//                                         control is on screen, the back button leaves the app
//   say="LINE"  notice                    see below
//   block                                 a cover: swallows every tap on its rectangle
//   mask  strip  opaque  music=CLIP
//   covering                              its controls are meant to lie over others (a live lock
//                                         over its inert twin): the layout check lets them
//   keepclear                             a region panels keep off (the item bar, a back arrow):
//                                         the layout check says which panel, close-up or other
//                                         cover drawn later lies partly over it
//   inset=N | inset=X,Y                   a panel whose picture has an inner frame N units (X from
//                                         the left and right, Y from the bottom and top) inside
//                                         its rectangle: every control and text drawn on it
//                                         (after it, under its parent, overlapping it) must lie
//                                         inside that frame, or the layout check says so
//   behaviour=Class,...  field.F=NAME  clip.F=CLIP  pic.F=FILE  list.F=A,B,...  set.F=VALUE
//
// A place that is not ready yet can still answer a tap: `say="LINE"` on a control, and one
// object marked `notice` in the scene (a hidden text object, no control, drawn over the view):
//   Notice notice hidden at=60,1340 size=960,150 text="" font=50
//   Door at=400,200 size=280,460 tap=Item.PushButtonDoorOn say="カギがかかっている"
// When a tap on the control changed nothing (nothing drawn changed, no step was scheduled,
// nothing was saved or removed, no scene change was asked for), the strip shows LINE for two
// seconds of game time; another such tap shows its line for two fresh seconds, and any other
// tap on a control hides the strip at once. Taps go through the strip; it never touches a
// behaviour or the store. A `say` on an object that is no tapped control, a `say` without a
// notice strip, and a second strip are load errors.
bool ParseScene(const std::string& path, SceneDoc* doc, LoadReport* report);

// The same reading in pieces (see Deadline): each Step() goes on until the deadline passes and
// returns true while work is left. Once it has returned false, `doc` and `report` hold what
// ParseScene leaves.
class SceneParse {
 public:
  SceneParse(const std::string& path, SceneDoc* doc, LoadReport* report);
  ~SceneParse();
  bool Step(const Deadline& deadline);

 private:
  struct State;
  LoadReport* report_;
  std::unique_ptr<State> state_;
};

// Computes an arithmetic expression of numbers; false on a syntax error.
bool EvalExpression(const std::string& text, double* out);

}  // namespace eng
