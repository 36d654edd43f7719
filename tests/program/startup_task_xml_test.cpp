/*
 * Parses what StartupTaskXml returns and checks the tree against what the Windows Task Scheduler
 * needs to start the program at logon. Parse builds the definition, runs it through an XmlReader
 * and hands back the declaration with the root Element; a null root means the text was empty or
 * not well-formed. The tests then walk the tree with Child and TextAt, so they depend on structure
 * and decoded text, not on layout. Where the escaping itself or an empty result matters, they look
 * at the raw string instead.
 */
#include "program/startup_task_xml.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// A strict little XML reader, enough to look at the task definition the way
// the Task Scheduler will: one root element, matched tags, the five
// predefined entities and nothing else, no raw '<' or '&' in text.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<Element> children;

  // The first match wins, so a duplicate stays hidden unless CountChildren is asked as well. The
  // pointer leads into this element's vector and lives only as long as the tree.
  const Element* Child(std::string_view childName) const {
    for (const Element& child : children) {
      if (child.name == childName) return &child;
    }
    return nullptr;
  }
  size_t CountChildren(std::string_view childName) const {
    size_t count = 0;
    for (const Element& child : children) count += child.name == childName;
    return count;
  }
};

class XmlReader {
 public:
  // Keeps a view only, so the text must outlive the reader; the tree it builds owns copies. One
  // cursor, _pos, moves forward through a single document, so a reader serves one ReadDocument
  // call.
  explicit XmlReader(std::string_view xml) : _xml(xml) {}

  // The root element, or nothing when the text is not well-formed.
  std::unique_ptr<Element> ReadDocument(std::string& declaration) {
    if (_xml.substr(0, 5) == "<?xml") {
      const size_t end = _xml.find("?>");
      if (end == std::string_view::npos) return nullptr;
      declaration = std::string(_xml.substr(0, end + 2));
      _pos = end + 2;
    }
    SkipBlanks();
    auto root = std::make_unique<Element>();
    if (!ReadElement(*root)) return nullptr;
    SkipBlanks();
    if (_pos != _xml.size()) return nullptr;
    return root;
  }

 private:
  bool ReadElement(Element& element) {
    if (!Take('<')) return false;
    element.name = ReadName();
    if (element.name.empty()) return false;
    while (true) {
      SkipBlanks();
      if (Take('/')) return Take('>');
      if (Take('>')) break;
      const std::string attribute = ReadName();
      std::string value;
      SkipBlanks();
      if (attribute.empty() || !Take('=')) return false;
      SkipBlanks();
      // ReadCharacters stops in front of the closing quote, which the last Take must then consume;
      // values in single quotes are refused.
      if (!Take('"') || !ReadCharacters('"', value) || !Take('"')) return false;
      if (!element.attributes.emplace(attribute, value).second) return false;
    }
    while (true) {
      // Has to be tested before the plain '<' below, or an end tag would be read as a child with
      // an empty name and fail.
      if (_xml.substr(_pos, 2) == "</") {
        _pos += 2;
        if (ReadName() != element.name) return false;
        SkipBlanks();
        return Take('>');
      }
      if (_pos < _xml.size() && _xml[_pos] == '<') {
        element.children.emplace_back();
        if (!ReadElement(element.children.back())) return false;
        continue;
      }
      // Stops at the next '<', which the loop then sorts into end tag or child. At the end of the
      // text it fails, and that is how an unclosed element is caught.
      if (!ReadCharacters('<', element.text)) return false;
    }
  }

  // Text up to the stop byte, entities decoded.
  bool ReadCharacters(char stop, std::string& out) {
    while (_pos < _xml.size() && _xml[_pos] != stop) {
      const char c = _xml[_pos];
      // Can only fire inside an attribute value: for element text '<' is the stop byte and has
      // already ended the loop.
      if (c == '<') return false;
      if (c != '&') {
        out += c;
        ++_pos;
        continue;
      }
      static const std::map<std::string_view, char> kEntities = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool known = false;
      for (const auto& [entity, value] : kEntities) {
        // The cursor jumps past the whole entity, so a result is not decoded twice: "&amp;amp;"
        // gives '&' from its first five bytes and then the plain text "amp;", which reads back as
        // "&amp;".
        if (_xml.substr(_pos, entity.size()) == entity) {
          out += value;
          _pos += entity.size();
          known = true;
          break;
        }
      }
      if (!known) return false;
    }
    return _pos < _xml.size();
  }

  std::string ReadName() {
    const size_t start = _pos;
    // The cast matters for GBK bytes from 0x80 up: as negative char values they would be undefined
    // behaviour in isalnum.
    while (_pos < _xml.size() && (std::isalnum(static_cast<unsigned char>(_xml[_pos])) ||
                                  _xml[_pos] == ':' || _xml[_pos] == '_' || _xml[_pos] == '-')) {
      ++_pos;
    }
    return std::string(_xml.substr(start, _pos - start));
  }

  void SkipBlanks() {
    while (_pos < _xml.size() && std::string_view(" \t\r\n").find(_xml[_pos]) != std::string_view::npos) {
      ++_pos;
    }
  }

  // Moves the cursor only on a match, which lets ReadElement try one character after another at
  // the same place.
  bool Take(char c) {
    if (_pos >= _xml.size() || _xml[_pos] != c) return false;
    ++_pos;
    return true;
  }

  std::string_view _xml;
  size_t _pos = 0;
};

// Text of the element at a path of names below the root, or "<missing>".
std::string TextAt(const Element& root, std::initializer_list<std::string_view> path) {
  const Element* element = &root;
  for (const std::string_view name : path) {
    element = element->Child(name);
    if (!element) return "<missing>";
  }
  return element->text;
}

struct ParsedTask {
  std::string declaration;
  std::unique_ptr<Element> root;
};

ParsedTask Parse(std::string_view exePath, std::string_view directory) {
  ParsedTask task;
  const std::string xml = StartupTaskXml(exePath, directory);
  // xml has to be a named local: the reader only views it, while the returned tree holds its own
  // strings.
  task.root = XmlReader(xml).ReadDocument(task.declaration);
  return task;
}

constexpr char kExe[] = "C:\\Program Files\\广播\\qom.exe";
constexpr char kDirectory[] = "C:\\Program Files\\广播";

TEST(StartupTaskXml, IsOneTaskInTheTaskSchedulerNamespaceDeclaredAsUtf16) {
  const ParsedTask task = Parse(kExe, kDirectory);
  ASSERT_TRUE(task.root) << StartupTaskXml(kExe, kDirectory);
  EXPECT_EQ(task.root->name, "Task");
  EXPECT_EQ(task.root->attributes.at("xmlns"), "http://schemas.microsoft.com/windows/2004/02/mit/task");
  // RegisterTask gets UTF-16 text; a declaration naming another encoding
  // makes it reject the definition.
  EXPECT_NE(task.declaration.find("encoding=\"UTF-16\""), std::string::npos) << task.declaration;
}

TEST(StartupTaskXml, StartsAtTheLogonOfAnyUser) {
  const ParsedTask task = Parse(kExe, kDirectory);
  ASSERT_TRUE(task.root);
  const Element* triggers = task.root->Child("Triggers");
  ASSERT_TRUE(triggers);
  ASSERT_EQ(triggers->children.size(), 1u);
  const Element& logon = triggers->children[0];
  EXPECT_EQ(logon.name, "LogonTrigger");
  EXPECT_EQ(logon.Child("UserId"), nullptr) << "a user id limits the trigger to one user";
  EXPECT_EQ(logon.Child("Delay"), nullptr);
  // An absent Enabled yields "<missing>" and passes; only an explicit false would switch the
  // trigger off.
  EXPECT_NE(TextAt(logon, {"Enabled"}), "false");
}

TEST(StartupTaskXml, RunsForTheUsersGroupElevatedWhereAvailable) {
  const ParsedTask task = Parse(kExe, kDirectory);
  ASSERT_TRUE(task.root);
  const Element* principals = task.root->Child("Principals");
  ASSERT_TRUE(principals);
  ASSERT_EQ(principals->CountChildren("Principal"), 1u);
  const Element& principal = *principals->Child("Principal");
  EXPECT_EQ(TextAt(principal, {"GroupId"}), "S-1-5-32-545");
  EXPECT_EQ(TextAt(principal, {"RunLevel"}), "HighestAvailable");
  EXPECT_EQ(principal.Child("UserId"), nullptr) << "a group principal has no user";
  // The actions run in the context of that principal.
  const Element* actions = task.root->Child("Actions");
  ASSERT_TRUE(actions);
  ASSERT_TRUE(principal.attributes.count("id"));
  EXPECT_EQ(actions->attributes.at("Context"), principal.attributes.at("id"));
}

TEST(StartupTaskXml, RunsWithoutTimeLimitOnBatteriesAndOnlyOnce) {
  const ParsedTask task = Parse(kExe, kDirectory);
  ASSERT_TRUE(task.root);
  const Element* settings = task.root->Child("Settings");
  ASSERT_TRUE(settings);
  // PT0S is a zero ISO 8601 duration, which the Task Scheduler takes as no limit; without the
  // element it would stop the task after three days.
  EXPECT_EQ(TextAt(*settings, {"ExecutionTimeLimit"}), "PT0S");
  EXPECT_EQ(TextAt(*settings, {"DisallowStartIfOnBatteries"}), "false");
  EXPECT_EQ(TextAt(*settings, {"StopIfGoingOnBatteries"}), "false");
  EXPECT_EQ(TextAt(*settings, {"MultipleInstancesPolicy"}), "IgnoreNew");
  EXPECT_NE(TextAt(*settings, {"Enabled"}), "false");
  // Priority 7 (the default) would start the program below normal priority.
  const std::string priority = TextAt(*settings, {"Priority"});
  // Compared as text, so a missing element, read as "<missing>", fails here too.
  EXPECT_TRUE(priority == "4" || priority == "5" || priority == "6") << priority;
}

// The action must carry the paths unchanged through XML escaping, as the
// bytes the Windows layer widens from GBK.
TEST(StartupTaskXml, ActionRunsTheExecutableInTheRunDirectoryWithoutArguments) {
  const struct {
    const char* exePath;
    const char* directory;
  } cases[] = {
      {"C:\\qom\\qom.exe", "C:\\qom"},
      {"C:\\Program Files\\Bell Tower\\qom.exe", "C:\\Program Files\\Bell Tower"},
      {"D:\\定时广播\\播放器.exe", "D:\\定时广播"},
      {"D:\\Tom & Jerry\\广播 & 音乐\\qom.exe", "D:\\Tom & Jerry\\广播 & 音乐"},
      {"E:\\a<b>c\\\"q'\\&amp;\\qom.exe", "E:\\a<b>c\\\"q'\\&amp;"},
      {"\\\\server\\share\\小学 广播站\\qom.exe", "\\\\server\\share\\小学 广播站"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exePath);
    const ParsedTask task = Parse(c.exePath, c.directory);
    ASSERT_TRUE(task.root) << StartupTaskXml(c.exePath, c.directory);
    const Element* actions = task.root->Child("Actions");
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->children.size(), 1u);
    const Element& exec = actions->children[0];
    EXPECT_EQ(exec.name, "Exec");
    EXPECT_EQ(TextAt(exec, {"Command"}), c.exePath);
    EXPECT_EQ(TextAt(exec, {"WorkingDirectory"}), c.directory);
    EXPECT_EQ(exec.Child("Arguments"), nullptr);
  }
}

TEST(StartupTaskXml, AmpersandIsWrittenAsAnEntity) {
  const std::string xml = StartupTaskXml("D:\\广播 & 音乐\\qom.exe", "D:\\广播 & 音乐");
  // Searches the raw text, since the reader would hand back the decoded '&' and hide how it was
  // written.
  EXPECT_NE(xml.find("<Command>D:\\广播 &amp; 音乐\\qom.exe</Command>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<WorkingDirectory>D:\\广播 &amp; 音乐</WorkingDirectory>"), std::string::npos)
      << xml;
}

TEST(StartupTaskXml, TextsThatXmlCannotCarryGiveNoDefinition) {
  // The literal is split after \x01 because a hex escape swallows every hex digit that follows,
  // and 'b' is one.
  EXPECT_EQ(StartupTaskXml("C:\\a\x01""b\\qom.exe", "C:\\a\x01""b"), "");
  // The explicit length of 6 keeps the NUL and the 'm' behind it; a view made from the bare
  // literal would end at "C:\q".
  EXPECT_EQ(StartupTaskXml("C:\\qom\\qom.exe", std::string_view("C:\\q\0m", 6)), "");
  EXPECT_EQ(StartupTaskXml("C:\\qom\\qom.exe\x1f", "C:\\qom"), "");
}

}  // namespace
}  // namespace qom
