// quorvel-cli-docs: writes the man pages and the bash completion of
// quorvel-cli from the command table, at build time.
//   quorvel-cli-docs cli-man|gui-man|completion VERSION OUT
#include <cstdio>
#include <fstream>
#include <string>

#include "command_table.h"
#include "help_text.h"

namespace {

using namespace quorvel::cli;

// Roff: a leading '.' or '\'' would be a request, '\\' an escape, '-' a hyphen.
std::string roff(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else if (c == '\n') out += ' ';  // the help's line breaks are for 80 columns; man fills its own
        else out += c;
        lineStart = false;
    }
    return out;
}

struct Key {
    const char* section;
    const char* keys;
    const char* meaning;
};

// The keys the program reads, by section.
constexpr Key kKeys[] = {
    {"main", "lastmodule, lastchip", "the module and chip chosen last (what -m and -c default to)"},
    {"main", "moduledir",
     "the folder of the module libraries and their .cfg chip lists (default: modules in the current folder)"},
    {"main", "driver", "the port driver library"},
    {"main", "port", "the port's base address in decimal (888 for 0x378, 632 for 0x278, 956 for 0x3BC)"},
    {"main", "adrcol, hexcol, asciicol, nucol, hlcol",
     "colours of the hex editor: addresses, hex, text, unused and marked bytes"},
    {"main", "overview", "1: show the overview of the buffer"},
    {"modules", "1, 2, ...", "the chip modules, one a key, in the order of the menu"},
    {"options", "forcewr, checkwr, testins", "the option flags force write, write check and test insertion (1 or 0)"},
    {"options", "conformation", "1: ask before a command changes a chip"},
    {"options", "markclear", "1: the marks of the buffer are cleared after an operation"},
    {"options", "realtime", "1: device commands run at real-time priority with memory locked"},
    {"options", "readtwice", "1: Read reads the chip twice and fails when the two passes differ"},
    {"port", "access", "ppdev (the default: /dev/parportN), direct (ioperm, needs root) or sim (the virtual board)"},
    {"port", "device", "the port device (for example /dev/parport1) instead of the one whose base address is port"},
    {"board", "chip", "the virtual board: the chip in its socket"},
    {"board", "store", "the virtual board: the file that keeps the chip's contents between runs"},
    {"board", "attached, power, stuck, unstable, weak, margin, nopoll, noerase, erasepasses",
     "the virtual board: whether it is attached, its power record, and the faults it plays"},
    {"board", "next", "the virtual board: the parts a production run inserts, in turn"},
    {"font", "lfFaceName, lfHeight, lfWidth, lfWeight, lfItalic, ...", "the font of the hex editor"},
    {"Settings", "X, Y", "where the progress window was last"},
};

std::string commonSections(std::string_view program) {
    std::string out = ".SH FILES\n";
    out += ".TP\n.I ./quorvel.ini\nThe settings, in the folder " + std::string(program) +
           " is started in (quorvel\\-cli \\-\\-ini PATH: another file, whose folder it works in). "
           "quorvel\\-cli init writes a starter one.\n";
    out += ".TP\n.I MODULEDIR/*.so\nThe chip modules; MODULEDIR is the moduledir key of "
           "[main] (quorvel\\-cli init writes the installed folder there), else ./modules.\n";
    out += ".TP\n.I MODULEDIR/MODULE.cfg\nThe chip list of each module: one chip=NAME line starts each chip's "
           "row, with its size, voltages, identifier and algorithm group.\n";
    out += ".SH SETTINGS\nquorvel.ini is an ini file of [section] headers and key=value lines; the program reads "
           "these keys:\n";
    for (const Key& key : kKeys)
        out += ".TP\n[" + std::string(key.section) + "] \\fB" + roff(key.keys) + "\\fR\n" + roff(key.meaning) + "\n";
    return out;
}

std::string cliMan(const std::string& version) {
    std::string out = ".TH QUORVEL\\-CLI 1 \"\" \"Quorvel " + version + "\" \"User Commands\"\n.ad l\n.nh\n";
    out += ".SH NAME\nquorvel\\-cli \\- the Quorvel chip programmer from the shell\n";
    out += ".SH SYNOPSIS\n.B quorvel\\-cli\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIFILE\\fR...]\n";
    out += ".SH DESCRIPTION\nRuns the Quorvel chip programmer from the shell, with the settings of quorvel.ini "
           "in the current folder (the same file the program uses). Options go before or after the command; "
           "short flags cluster (\\-qy), values attach (\\-c27C256, \\-\\-chip=27C256); after \\-\\- every word "
           "is a FILE. FILE \\- is standard input or output. \\fBquorvel\\-cli help\\fR \\fICOMMAND\\fR "
           "(or \\fICOMMAND\\fR \\fB\\-\\-help\\fR) shows one command's synopsis, options, exit status and "
           "example.\n";
    out += ".SH COMMANDS\n";
    for (const CommandInfo& c : allCommands()) {
        out += ".TP\n\\fB" + roff(c.name) + "\\fR" + roff(c.operands) + "\n" + roff(c.summary) + ".";
        if (!c.details.empty()) out += " " + roff(c.details);
        out += "\n.br\nOptions: " + roff(c.options) + ".\n.br\nExample: \\fB" + roff(c.example) + "\\fR\n";
    }
    out += ".SH OPTIONS\n";
    for (const OptionInfo& o : allOptions())
        out += ".TP\n\\fB" + roff(optionLine(o).substr(o.shortName.empty() ? 4 : 0)) + "\\fR\n" + roff(o.help) + "\n";
    out += ".SH EXIT STATUS\n";
    out += ".TP\n0\nSuccess (doctor: every check passed).\n";
    out += ".TP\n1\nThe chip operation failed, differed, was not blank or was cancelled (doctor: a check failed).\n";
    out += ".TP\n2\nUsage, settings, driver or module errors, or the board is busy.\n";
    out += ".TP\n128 + N\nEnded by signal N (130 for Ctrl\\-C), after the board was powered down.\n";
    out += commonSections("quorvel\\-cli");
    out += ".SH SEE ALSO\n.BR quorvel (1)\n";
    return out;
}

std::string guiMan(const std::string& version) {
    std::string out = ".TH QUORVEL 1 \"\" \"Quorvel " + version + "\" \"User Commands\"\n.ad l\n.nh\n";
    out += ".SH NAME\nquorvel \\- the Quorvel chip programmer\n";
    out += ".SH SYNOPSIS\n.B quorvel\n[\\fIQt options\\fR]\n.br\n.B quorvel\\-start\n[\\fIFOLDER\\fR]\n";
    out += ".SH DESCRIPTION\nReads, writes, verifies, erases and locks EPROMs, flash chips and "
           "microcontrollers on a parallel\\-port programmer board, with a hex editor for the buffer. The chip "
           "families are modules (shared libraries) with chip lists; the board is reached through a port driver, "
           "or played by the virtual board. The same work from the shell:\n"
           ".BR quorvel\\-cli (1).\n";
    out += ".PP\nquorvel reads quorvel.ini in the folder it is started in. quorvel\\-start, which the desktop "
           "entry runs, starts it in FOLDER, by default ${XDG_DATA_HOME:\\-~/.local/share}/quorvel, and writes a "
           "starter quorvel.ini with the virtual board there on the first start. The options of every Qt program "
           "(for example \\-platform offscreen) apply.\n";
    out += ".SH EXIT STATUS\n0 at the end of the run; 2 when there is no display; another value when the "
           "start\\-up (settings, driver, module) fails, after its message.\n";
    out += commonSections("quorvel");
    out += ".SH SEE ALSO\n.BR quorvel\\-cli (1)\n";
    return out;
}

// Bash completion: commands and options from the table; module and chip
// names read when completing, from the module folder of ./quorvel.ini
// (else ./modules, else the installed one: PLUGINDIR beside quorvel-cli's bin/).
std::string completion(const std::string& moduleDir) {
    std::string commands, options, valued;
    for (const CommandInfo& c : allCommands()) commands += std::string(c.name) + " ";
    for (const OptionInfo& o : allOptions()) {
        options += std::string(o.longName) + " ";
        if (!o.shortName.empty()) options += std::string(o.shortName) + " ";
    }
    std::string out =
        "# bash completion for quorvel-cli (made from its command table)\n"
        "_quorvel_cli_moduledir() {\n"
        "    local dir=\"\"\n"
        "    [[ -r quorvel.ini ]] && dir=$(sed -n '/^\\[main\\]/,/^\\[/s/^moduledir=//p' quorvel.ini | head -n1 | tr -d '\\r')\n"
        "    [[ -z $dir && -d modules ]] && dir=modules\n"
        "    [[ -z $dir ]] && dir=$(dirname \"$(command -v quorvel-cli)\")/../" + moduleDir + "\n"
        "    printf '%s\\n' \"$dir\"\n"
        "}\n"
        "_quorvel_cli_chips() {\n"
        "    local dir module=$1\n"
        "    dir=$(_quorvel_cli_moduledir)\n"
        "    local lists=(\"$dir\"/*.cfg)\n"
        "    [[ -n $module ]] && lists=(\"$dir/${module^^}.cfg\")\n"
        "    sed -n 's/^chip=\\([^[:space:];]*\\).*/\\1/p' \"${lists[@]}\" 2>/dev/null\n"
        "}\n"
        "_quorvel_cli_modules() {\n"
        "    local f dir\n"
        "    dir=$(_quorvel_cli_moduledir)\n"
        "    for f in \"$dir\"/*.cfg; do [[ -e $f ]] && basename \"$f\" .cfg; done\n"
        "}\n"
        "_quorvel_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local commands='" + commands + "'\n"
        "    local options='" + options + "'\n"
        "    local i module='' command=''\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            -m|--module) module=${COMP_WORDS[i+1]}; [[ $module == = ]] && module=${COMP_WORDS[i+2]} ;;\n"
        "            --module=*) module=${COMP_WORDS[i]#--module=} ;;\n"
        "            -m?*) module=${COMP_WORDS[i]#-m} ;;\n"
        "        esac\n"
        "    done\n"
        "    # bash splits --chip=27C at its '=': complete the value after it\n"
        "    if [[ $cur == = ]]; then cur=''\n"
        "    elif [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}\n"
        "    fi\n"
        "    case $cur in\n"
        "        -c?*) COMPREPLY=($(compgen -P -c -W \"$(_quorvel_cli_chips \"$module\")\" -- \"${cur#-c}\")); return ;;\n"
        "        -m?*) COMPREPLY=($(compgen -P -m -W \"$(_quorvel_cli_modules)\" -- \"${cur#-m}\")); return ;;\n"
        "    esac\n"
        "    case $prev in\n";
    for (const OptionInfo& o : allOptions()) {
        if (o.value.empty()) continue;
        std::string names(o.longName);
        if (!o.shortName.empty()) names = std::string(o.shortName) + "|" + names;
        std::string action;
        if (o.completes == "module") action = "$(_quorvel_cli_modules)";
        else if (o.completes == "chip") action = "$(_quorvel_cli_chips \"$module\")";
        else if (o.completes == "file") { out += "        " + names + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"; continue; }
        else action = std::string(o.completes);
        out += "        " + names + ") COMPREPLY=($(compgen -W \"" + action + "\" -- \"$cur\")); return ;;\n";
    }
    out +=
        "    esac\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        [[ \" $commands \" == *\" ${COMP_WORDS[i]} \"* ]] && { command=${COMP_WORDS[i]}; break; }\n"
        "    done\n"
        "    if [[ -z $command ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
        "    elif [[ $command == help ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
        "    else\n"
        "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        "    fi\n"
        "}\n"
        "complete -o filenames -F _quorvel_cli quorvel-cli\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s cli-man|gui-man|completion VERSION PLUGINDIR OUT\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const std::string text = kind == "cli-man" ? cliMan(argv[2]) : kind == "gui-man" ? guiMan(argv[2])
                           : kind == "completion" ? completion(argv[3]) : std::string();
    if (text.empty()) return 2;
    std::ofstream out(argv[4], std::ios::binary);
    out << text;
    return out.good() ? 0 : 1;
}
