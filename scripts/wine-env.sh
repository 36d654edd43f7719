# Sourced: the environment every Wine process of the project runs in.
# Chinese locale, so the ANSI code page is 936 as on a Chinese Windows;
# no Mono/Gecko download prompts; no debug chatter. QOM_WINE_LOCALE names
# another locale for a test that runs as on a Windows of another language
# (C.UTF-8: en-US, code page 1252, file names still in UTF-8).
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export QOM_WINE_LOCALE=${QOM_WINE_LOCALE:-zh_CN.UTF-8}
export LANG=$QOM_WINE_LOCALE
export LC_ALL=$QOM_WINE_LOCALE
