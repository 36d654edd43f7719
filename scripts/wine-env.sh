# Sourced: the environment every Wine process of the project runs in.
# Chinese locale, so the ANSI code page is 936 as on a Chinese Windows;
# no Mono/Gecko download prompts; no debug chatter.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
