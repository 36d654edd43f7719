#include "program/startup_task_xml.h"

#include <optional>

namespace qom {
namespace {

// Element text with the XML special characters written as entities. All of
// them are below 0x40, so none can be the second byte of a GBK character
// and a byte-wise pass is safe. Control characters other than tab, line
// feed and carriage return have no form in XML 1.0 (no Windows path holds
// them): no text then.
std::optional<std::string> EscapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          return std::nullopt;
        }
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string StartupTaskXml(std::string_view exePath, std::string_view workingDirectory) {
  const std::optional<std::string> command = EscapeXmlText(exePath);
  const std::optional<std::string> directory = EscapeXmlText(workingDirectory);
  if (!command || !directory) return {};

  // The declaration names UTF-16 because the text reaches RegisterTask
  // converted to UTF-16. A logon trigger without a user fires for every
  // user; the Users group with the highest available run level starts the
  // program elevated for administrators without a consent prompt. The
  // defaults replaced here would end the program after three days (PT0S:
  // no limit), keep it from starting or stop it on batteries, and start it
  // at below-normal priority (7; 4 is a normal start).
  std::string xml;
  xml += "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
  xml += "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n";
  xml += "  <Triggers>\n";
  xml += "    <LogonTrigger>\n";
  xml += "      <Enabled>true</Enabled>\n";
  xml += "    </LogonTrigger>\n";
  xml += "  </Triggers>\n";
  xml += "  <Principals>\n";
  xml += "    <Principal id=\"Users\">\n";
  xml += "      <GroupId>S-1-5-32-545</GroupId>\n";
  xml += "      <RunLevel>HighestAvailable</RunLevel>\n";
  xml += "    </Principal>\n";
  xml += "  </Principals>\n";
  xml += "  <Settings>\n";
  xml += "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n";
  xml += "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n";
  xml += "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n";
  xml += "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n";
  xml += "    <Priority>4</Priority>\n";
  xml += "    <Enabled>true</Enabled>\n";
  xml += "  </Settings>\n";
  xml += "  <Actions Context=\"Users\">\n";
  xml += "    <Exec>\n";
  xml += "      <Command>" + *command + "</Command>\n";
  xml += "      <WorkingDirectory>" + *directory + "</WorkingDirectory>\n";
  xml += "    </Exec>\n";
  xml += "  </Actions>\n";
  xml += "</Task>\n";
  return xml;
}

}  // namespace qom
