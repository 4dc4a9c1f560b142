# Draws docs/prediction.png from the numbers velmora_predict --plot-data writes:
#   gnuplot -e "data='FILE'; output='PNG'; subtitle='TEXT'" bench/predict/prediction.gp
set terminal pngcairo size 1200,520 font "DejaVu Sans,12" noenhanced
set output output
set multiplot layout 1,2 title "How well it predicts: this program against the system's Alt+Tab and a hindsight oracle\n".subtitle
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set boxwidth 0.9
set grid ytics lc rgb "#dddddd"
set key inside top center horizontal width -1 samplen 1.5 font ",10"
set xtics nomirror
set ytics nomirror
colours = "#2e7d32 #1565c0 #9e9e9e #90caf9"

set title "First Alt+Tab brings the wanted window (%)"
set yrange [0:125]
plot data using 2:xtic(1) title "this program" lc rgb word(colours,1), \
     '' using 3 title "system Alt+Tab" lc rgb word(colours,2), \
     '' using 4 title "oracle" lc rgb word(colours,3), \
     for [j=0:2] '' using ($0+(j-1)*0.25):(column(j+2)):(sprintf("%.0f",column(j+2))) \
       with labels offset 0,0.7 font ",9" notitle

set key inside top center horizontal width -1 samplen 1.5 font ",10"
set title "Time to reach the wanted window (s per switch)"
set yrange [0:*]
set offsets 0,0,1.2,0
# Columns 5, 6, 8 and 7: this program, Alt+Tab blind, Alt+Tab looking at its list, the oracle.
timecol(j) = j == 0 ? 5 : j == 1 ? 6 : j == 2 ? 8 : 7
plot data using 5:xtic(1) title "this program" lc rgb word(colours,1), \
     '' using 6 title "Alt+Tab, blind" lc rgb word(colours,2), \
     '' using 8 title "Alt+Tab, looking at its list" lc rgb word(colours,4), \
     '' using 7 title "oracle" lc rgb word(colours,3), \
     for [j=0:3] '' using ($0+(j-1.5)*0.2):(column(timecol(j))):(sprintf("%.2f",column(timecol(j)))) \
       with labels offset 0,0.7 font ",8" notitle
unset multiplot
