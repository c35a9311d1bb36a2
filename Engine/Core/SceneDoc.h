#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// Where a line of scene text came from, for messages.
struct SourcePos {
  std::string file;
  int line = 0;
  std::string Describe() const { return file + ":" + std::to_string(line); }
};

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

struct LoadReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  bool Ok() const { return errors.empty(); }
};

// Reads a scene file. Syntax, one item per line, children indented two spaces under parents:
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
//   block                                 a cover: swallows every tap on its rectangle
//   mask  strip  opaque  music=CLIP
//   covering                              its controls are meant to lie over others (a live lock
//                                         over its inert twin): the layout check lets them
//   inset=N | inset=X,Y                   a panel whose picture has an inner frame N units (X from
//                                         the left and right, Y from the bottom and top) inside
//                                         its rectangle: every control and text drawn on it
//                                         (after it, under its parent, overlapping it) must lie
//                                         inside that frame, or the layout check says so
//   behaviour=Class,...  field.F=NAME  clip.F=CLIP  pic.F=FILE  list.F=A,B,...  set.F=VALUE
bool ParseScene(const std::string& path, SceneDoc* doc, LoadReport* report);

// Computes an arithmetic expression of numbers; false on a syntax error.
bool EvalExpression(const std::string& text, double* out);

}  // namespace eng
